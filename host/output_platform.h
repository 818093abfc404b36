// What the files the host writes need of the system, one source for POSIX and one for Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A new file to write, opened only when no file of that name is there; null with errno set
// otherwise. On Windows it may be removed while open, so that an interrupt can take it away.
std::FILE* createNewFile(const std::string& path);

// A device or pipe that is there, or a file reached through a link the system follows elsewhere
// than its text says, opened once to write in place (a plain file emptied first); null with the
// reason otherwise. A pipe that no program reads is refused, not waited for.
std::FILE* openInPlace(const std::string& path, std::string& reason);

// Whether the file that is there may be written, asked of the system without opening it: to
// open a pipe only to check it would end the stream its reader waits for.
bool mayWrite(const std::string& path);

// The longest name, in bytes, that a new file in the folder may have: the system's limit on a
// name, and on Windows what its limit on a whole path leaves of it.
std::size_t longestName(const std::string& folder);

// The file that is there, the same through every name it has (links, hard links, a descriptor's
// link); empty where there is none.
std::string fileIdentity(const std::string& path);

// A name of a file as the system compares names: on Windows regardless of case.
std::string comparedName(const std::string& name);

// The temporary file being written, removed should the program be interrupted; null: none.
// Safe to call while an interrupt may arrive; a path too long to be kept is not removed.
void setPendingTemporary(const char* path);
// The pending temporary for an interrupt's handler, or null: it takes no lock and allocates
// nothing.
const char* pendingTemporary();

// From now on an interrupt or a request to end (Ctrl-C, a terminal closed, a kill) first removes
// the pending temporary file, then ends the program as it would have ended anyway. Signals the
// program was started ignoring stay ignored. The command line asks for it; a test need not.
void removeTemporariesOnInterrupt();

// From now on a write past a file-size limit (ulimit -f, a quota) and one into a pipe whose
// reader has gone fail as any other write does (EFBIG, EPIPE), instead of ending the program.
// On Windows they do already.
void takeWriteSignalsAsFailures();
