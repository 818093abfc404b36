// libFuzzer's entry: the bytes of one image file, decoded as the image list decodes every file a
// scene or a module names. A refusal is the answer to most inputs; anything else that leaves
// the decoder (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>

#include "host/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const DecodedImage image = decodeImage(data, size, "fuzzed.png");
        if (image.rgb.size() != std::size_t(image.width) * std::size_t(image.height) * 3) {
            __builtin_trap();
        }
    } catch (const ImageFileError&) {
    }
    return 0;
}
