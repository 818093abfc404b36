// png_difference A.png B.png: says whether two pictures hold the same pixels and, where they do
// not, which pixels differ and by how much, so a failed comparison of two renders can be read.
// The last line lists every differing pixel ("at: x,y x,y ..."), up to a few dozen.
// Exit 0: the same size and pixels; 1: they differ; 2: a file that cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {
struct Picture {
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
    explicit Picture(const char* path) {
        int channels = 0;
        rgb = stbi_load(path, &width, &height, &channels, 3);
    }
    ~Picture() { stbi_image_free(rgb); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const unsigned char* at(int x, int y) const {
        return rgb + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_difference A.png B.png\n");
        return 2;
    }
    const Picture a(argv[1]), b(argv[2]);
    for (const Picture* picture : {&a, &b}) {
        if (picture->rgb == nullptr) {
            std::fprintf(stderr, "%s: not a PNG\n", argv[picture == &a ? 1 : 2]);
            return 2;
        }
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("%d x %d against %d x %d pixels\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    long differing = 0;
    int largest = 0, left = a.width, right = -1, top = a.height, bottom = -1;
    constexpr int shown = 8;
    char examples[shown][96];
    constexpr int listed = 64;
    std::string at = "at:";
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(p[c] - q[c]));
            if (most == 0) continue;
            if (differing < shown) {
                std::snprintf(examples[differing], sizeof examples[0],
                              "  (%d, %d): %d %d %d against %d %d %d\n", x, y, p[0], p[1], p[2],
                              q[0], q[1], q[2]);
            }
            if (differing < listed) at += " " + std::to_string(x) + "," + std::to_string(y);
            ++differing;
            largest = std::max(largest, most);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (differing == 0) return 0;
    std::printf("%ld of %d x %d pixels differ, in x %d..%d, y %d..%d, by at most %d in a channel:\n",
                differing, a.width, a.height, left, right, top, bottom, largest);
    for (long i = 0; i < std::min<long>(differing, shown); ++i) std::fputs(examples[i], stdout);
    std::printf("%s\n", differing <= listed ? at.c_str() : "at: more than 64 pixels");
    return 1;
}
