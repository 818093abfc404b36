# Lays out the help pages under ROOT as a user installs them: OnlineDocs/VelaTools/helpfiles/ holds
# every page of docs/help/ and its stylesheet, and OnlineDocs/VelaTools/help.html is the main page
# again for a host that opens it from there, reading its links and pictures from helpfiles/.
# With PICTURES (build/demo), every picture a page shows is copied from there into
# helpfiles/images/; one that is missing stops the lay-out.
#   cmake -DSOURCE=docs/help -DROOT=dist/VelaTools-1.0 [-DPICTURES=build/demo] -P lay_out_help.cmake
cmake_minimum_required(VERSION 3.20)
foreach(required SOURCE ROOT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "lay_out_help.cmake needs -D${required}=...")
    endif()
endforeach()

set(main "${ROOT}/OnlineDocs/VelaTools")
set(pages "${main}/helpfiles")
file(REMOVE_RECURSE "${main}")
file(GLOB sources LIST_DIRECTORIES false "${SOURCE}/*.html" "${SOURCE}/*.css")
file(COPY ${sources} DESTINATION "${pages}")

file(READ "${SOURCE}/help.html" help)
string(FIND "${help}" "<head>\n" head)
if(head EQUAL -1)
    message(FATAL_ERROR "${SOURCE}/help.html: no <head> line to put the base after")
endif()
string(REPLACE "<head>\n" "<head>\n<base href=\"helpfiles/\">\n" help "${help}")
file(WRITE "${main}/help.html" "${help}")

if(DEFINED PICTURES)
    file(GLOB html "${SOURCE}/*.html")
    foreach(page IN LISTS html)
        file(READ "${page}" text)
        string(REGEX MATCHALL "src=\"images/[^\"]+\"" shown "${text}")
        foreach(reference IN LISTS shown)
            string(REGEX REPLACE "^src=\"images/(.*)\"$" "\\1" picture "${reference}")
            if(NOT EXISTS "${PICTURES}/${picture}")
                message(FATAL_ERROR "${page} shows ${picture}, which ${PICTURES} lacks")
            endif()
            get_filename_component(folder "${pages}/images/${picture}" DIRECTORY)
            file(COPY "${PICTURES}/${picture}" DESTINATION "${folder}")
        endforeach()
    endforeach()
endif()
