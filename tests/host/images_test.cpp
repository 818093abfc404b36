// The stand-in's "LW Image List", called through the table the modules get.
#include "host/images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "tests/image_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace {

using Bytes = std::vector<unsigned char>;

// Asks the host's global function for the image list table, with the same name and transient flag
// a module would pass, so every call in these tests goes through the table the modules get.
ImageListFuncs& imageList() {
    auto* funcs =
        static_cast<ImageListFuncs*>(StandInHost::globalFunc()(imageListGlobal, globalTransient));
    EXPECT_NE(funcs, nullptr);
    return *funcs;
}

// Walks the list from first() through next() until a null handle, so the result keeps the list's
// own order and comparisons against it check order as well as membership.
std::vector<ImageId> entries(ImageListFuncs& list) {
    std::vector<ImageId> all;
    for (ImageId image = list.first(); image != nullptr; image = list.next(image)) {
        all.push_back(image);
    }
    return all;
}

// A host whose list holds one image read from a file.
class OneImage : public ::testing::Test {
protected:
    // The returned handle is the image just loaded only because each fixture starts with an empty
    // list and loads a single file; load() answers nonzero on success.
    ImageId load(const ImageFile& file) {
        EXPECT_NE(list.load(file.path.c_str()), 0);
        return list.first();
    }

    // The host is declared before the table so that it exists when imageList() runs for the member
    // below, since members are initialized in declaration order.
    StandInHost host;
    ImageListFuncs& list = imageList();
};

// Black, white, red, then a grey, green and blue row.
const Bytes twoRows = {0, 0, 0, 255, 255, 255, 255, 0, 0, 100, 100, 100, 0, 255, 0, 0, 0, 255};

// A PNG file of any colour type, depth and interlacing, written by libpng itself: samples are
// given row by row as the file stores them, packed below 8 bits.
class PngFile {
public:
    // An empty palette writes no PLTE chunk; only the palette colour type needs one.
    struct Layout {
        int width, height, colourType, depth;
        bool interlaced;
        std::vector<png_color> palette;
    };

    // Rows are taken by value because libpng's row pointers are not const, and the copies stay
    // alive until png_write_image has written every row; that call also runs the interlace passes
    // itself, so an interlaced case is given the same rows as a plain one.
    PngFile(const std::string& name, const Layout& layout, std::vector<Bytes> rows)
        : path(temporaryPath(name)) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colourType,
                     layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Only the palette case sets one: for the other colour types no PLTE chunk is written.
        if (!layout.palette.empty()) {
            png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
        }
        png_write_info(png, info);
        std::vector<png_bytep> pointers;
        for (Bytes& row : rows) pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    // Each file is removed when its case ends, so a later case never reads a leftover.
    ~PngFile() { std::remove(path.c_str()); }

    std::string path;
};

// Every case stores the same six pixels in its own layout, and the list must turn each into 3
// bytes a pixel. For example the 4-bit palette rows {0x01, 0x20} and {0x34, 0x50} hold the indices
// 0, 1, 2 and 3, 4, 5, the low nibble of 0x20 and of 0x50 being padding. The 16-bit rows keep only
// the high byte, so the pair 100, 9 reads as 100, and alpha bytes such as 10 or 128 are dropped.
TEST(ImageList, ReadsEveryKindOfPngAsRgb) {
    // Each case holds black, white, red / grey 100, green, blue where its colour type can.
    const Bytes greys = {0,   0,   0,   255, 255, 255, 76, 76, 76,
                         100, 100, 100, 150, 150, 150, 29, 29, 29};
    // The 1-bit rows 0x60 (0110 0000) and 0x20 (0010 0000) hold the pixels 0, 1, 1 and 0, 0, 1,
    // read from the high bit; each bit becomes 0 or 255 in all three channels.
    const Bytes bits = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255};
    const std::vector<png_color> palette = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},
                                            {100, 100, 100}, {0, 255, 0},     {0, 0, 255}};
    // expected refers to one of the arrays declared above, which outlive the cases.
    struct Case {
        const char* name;
        PngFile::Layout layout;
        std::vector<Bytes> rows;
        const Bytes& expected;
    };
    const Case cases[] = {
        {"rgb8",
         {3, 2, PNG_COLOR_TYPE_RGB, 8, false, {}},
         {{0, 0, 0, 255, 255, 255, 255, 0, 0}, {100, 100, 100, 0, 255, 0, 0, 0, 255}},
         twoRows},
        {"rgb8 interlaced",
         {3, 2, PNG_COLOR_TYPE_RGB, 8, true, {}},
         {{0, 0, 0, 255, 255, 255, 255, 0, 0}, {100, 100, 100, 0, 255, 0, 0, 0, 255}},
         twoRows},
        {"rgb16, the high byte kept",
         {3, 2, PNG_COLOR_TYPE_RGB, 16, false, {}},
         {{0, 0xff, 0, 0xff, 0, 0xff, 255, 0, 255, 0, 255, 0, 255, 0xff, 0, 0, 0, 0},
          {100, 9, 100, 9, 100, 9, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255}},
         twoRows},
        {"rgba8, alpha dropped",
         {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}},
         {{0, 0, 0, 0, 255, 255, 255, 10, 255, 0, 0, 255},
          {100, 100, 100, 0, 0, 255, 0, 1, 0, 0, 255, 128}},
         twoRows},
        {"palette 4-bit",
         {3, 2, PNG_COLOR_TYPE_PALETTE, 4, false, palette},
         {{0x01, 0x20}, {0x34, 0x50}},
         twoRows},
        {"grey8", {3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {}}, {{0, 255, 76}, {100, 150, 29}}, greys},
        {"grey16",
         {3, 2, PNG_COLOR_TYPE_GRAY, 16, false, {}},
         {{0, 0xff, 255, 0, 76, 1}, {100, 0x80, 150, 0, 29, 0xff}},
         greys},
        {"grey and alpha",
         {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}},
         {{0, 7, 255, 0, 76, 255}, {100, 1, 150, 2, 29, 3}},
         greys},
        {"grey 1-bit", {3, 2, PNG_COLOR_TYPE_GRAY, 1, false, {}}, {{0x60}, {0x20}}, bits},
    };
    StandInHost host;
    ImageListFuncs& list = imageList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file(std::string(c.name) + ".png", c.layout, c.rows);
        // On a refusal the host's failure text is printed, so a broken case shows why it failed.
        ASSERT_NE(list.load(file.path.c_str()), 0) << host.images.failure();
        // The newest entry is the last one because load appends; the clear at the end of each pass
        // also keeps the list down to this one image.
        ImageId image = entries(list).back();
        int width = 0, height = 0;
        list.size(image, &width, &height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        // The stored record holds 3 bytes a pixel, the top row first, and must match the expected
        // pixels exactly.
        EXPECT_EQ(host.images.find(image)->rgb, c.expected);
        list.clear(image);
    }
    // Every image was cleared in its own pass, so nothing is left in the list.
    EXPECT_EQ(list.first(), nullptr);
    // No call above misused a handle or a position, so the host recorded no errors.
    EXPECT_TRUE(host.images.errors().empty());
}

// A file that holds the given bytes.
class RawFile {
public:
    // An empty byte list skips the write, which leaves a file of zero length behind.
    RawFile(const std::string& name, const Bytes& bytes) : path(temporaryPath(name)) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~RawFile() { std::remove(path.c_str()); }

    std::string path;
};

// A file that cannot be opened gives no bytes at all rather than a failure.
Bytes fileBytes(const std::string& path) {
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;)
        bytes.push_back(Bytes::value_type(c));
    if (file != nullptr) std::fclose(file);
    return bytes;
}

// A sound PNG with its IHDR's width and height replaced and the chunk's check sum kept right.
Bytes claimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // A PNG file opens with an 8-byte signature, followed by the IHDR chunk's length (bytes 8 to
    // 11) and its type (12 to 15). The chunk's data follows, with the width at 16 and the height
    // at 20, both written most significant byte first.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = Bytes::value_type(width >> (24 - 8 * i));
        png[20 + i] = Bytes::value_type(height >> (24 - 8 * i));
    }
    // The chunk's CRC covers its 4-byte type and its 13 data bytes, 17 bytes from offset 12, and
    // is stored right after the data at offset 29.
    const std::uint32_t sum = std::uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = Bytes::value_type(sum >> (24 - 8 * i));
    return png;
}

TEST(ImageList, RefusesWhatIsNotASoundPngNamingTheFile) {
    const ImageFile sound("sound.png", 3, 2, twoRows, ImageFormat::png);
    const Bytes png = fileBytes(sound.path);
    // The file must be long enough for the byte offsets edited below.
    ASSERT_GT(png.size(), 40u);
    const ImageFile tga("picture.tga", 3, 2, twoRows, ImageFormat::tga);
    const ImageFile jpeg("picture.jpg", 3, 2, twoRows, ImageFormat::jpeg);
    const ImageFile bmp("picture.bmp", 3, 2, twoRows, ImageFormat::bmp);
    const NotAnImageFile text("text.png");
    const RawFile empty("empty.png", {});
    // Losing the last 20 bytes removes the 12-byte IEND chunk and cuts into the chunk before it.
    const RawFile truncated("truncated.png", Bytes(png.begin(), png.end() - 20));
    // Both sides exceed the 16384 limit. The tall case below has a width of 1 and a height just
    // one past the limit, so each side is checked on its own rather than as an area.
    const RawFile huge("huge.png", claimingSize(png, 30000, 30000));
    const RawFile tall("tall.png", claimingSize(png, 1, 16385));
    Bytes corrupt = png;
    corrupt[45] ^= 0xff;  // inside the image data, so its check sum fails
    const RawFile damaged("damaged.png", corrupt);
    // A sound start, then a gigabyte of nothing (sparse, so the test writes little): no PNG of 3
    // x 2 pixels holds that much, and none of it is read.
    const RawFile grown("grown.png", png);
    // Grows the sound file's length without adding data after its PNG bytes.
    std::filesystem::resize_file(grown.path, std::uintmax_t(1) << 30);
    const std::string folder = temporaryPath("folder.png");
    std::filesystem::create_directories(folder);
    const std::string zero = "/dev/zero";
    // The paths are held by reference; the files named above stay alive for the whole loop.
    const struct {
        const std::string& path;
        const char* says;
    } cases[] = {
        {tga.path, "not a PNG file (images are read from PNG files only)"},
        {jpeg.path, "not a PNG file"},
        {bmp.path, "not a PNG file"},
        {text.path, "not a PNG file"},
        {empty.path, "not a PNG file"},
        {truncated.path, "damaged PNG file"},
        {damaged.path, "damaged PNG file"},
        {huge.path, "30000 x 30000 pixels, larger than the 16384 x 16384 an image may have"},
        {tall.path, "1 x 16385 pixels, larger than"},
        {grown.path, "larger than a PNG file of 3 x 2 pixels may be (65 MiB)"},
        {folder, "a folder, not an image"},
#ifndef _WIN32
        {zero, "not a PNG file"},  // endless: only its first bytes are read
#endif
    };
    StandInHost host;
    // A sound image is loaded first, so the final count of 1 shows that no refused file added an
    // entry or removed one.
    ASSERT_NE(host.images.load(sound.path), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(host.images.load(c.path), nullptr);
        // rfind with position 0 checks that the failure text begins with the path followed by ":
        // ".
        EXPECT_EQ(host.images.failure().rfind(c.path + ": ", 0), 0u) << host.images.failure();
        EXPECT_THAT(host.images.failure(), testing::HasSubstr(c.says));
    }
    EXPECT_EQ(host.images.count(), 1u);
}

#ifndef _WIN32
// A pipe has no size to be refused by. A sound picture is read up to its end chunk, and a stream
// that goes on into nonsense fails where the nonsense starts: both long before what a file of
// their picture may hold (65 MiB and 929 MiB), and neither is held whole. The writer counts
// what it got through before the reader closed the pipe.
TEST(ImageList, AnEndlessPipeIsReadNoFurtherThanItsPictureGoes) {
    const ImageFile sound("piped.png", 3, 2, twoRows, ImageFormat::png);
    const Bytes png = fileBytes(sound.path);
    // Only the first 33 bytes of this header are used: the 8-byte signature plus the IHDR chunk's
    // 25 (length, type, 13 data bytes, CRC). After them, the zeros read as a chunk of length 0
    // whose type is four zero bytes, which gives the expected failure.
    const Bytes bigHeader = claimingSize(png, 16384, 16384);
    struct Case {
        const char* what;
        Bytes start;
        const char* fails;  // empty: loaded
    };
    const Case cases[] = {
        {"a sound picture, then zeros", png, ""},
        {"a header of 16384 x 16384 pixels, then zeros",
         Bytes(bigHeader.begin(), bigHeader.begin() + 33),
         "damaged PNG file: [00][00][00][00]: invalid chunk type"},
    };
    // With SIGPIPE ignored, a write after the reader has closed the pipe returns an error, which
    // ends the writer's loop instead of ending the test process; the old handler comes back at the
    // end.
    const auto kept = std::signal(SIGPIPE, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temporaryPath("piped_image.png");
        // mkfifo fails if the path already exists, so whatever an earlier run left there is
        // removed first.
        std::remove(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        std::uint64_t written = 0;
        // open() for writing blocks until some reader opens the pipe. The writer then sends the
        // case's start followed by 64 KiB blocks of zeros until a write fails, counting what got
        // through.
        std::thread writer([&] {
            const int pipe = open(path.c_str(), O_WRONLY);
            const Bytes zeros(1 << 16, 0);
            for (const Bytes* block = &c.start; pipe >= 0; block = &zeros) {
                const ssize_t n = write(pipe, block->data(), block->size());
                if (n <= 0) break;
                written += std::uint64_t(n);
            }
            if (pipe >= 0) close(pipe);
        });
        StandInHost host;
        const ImageId image = host.images.load(path);
        // Should the load not have opened the pipe, the writer still waits for a reader.
        close(open(path.c_str(), O_RDONLY | O_NONBLOCK));
        writer.join();
        if (*c.fails == '\0') {
            EXPECT_NE(image, nullptr) << host.images.failure();
            if (image != nullptr) {
                EXPECT_EQ(host.images.find(image)->rgb, twoRows);
            }
        } else {
            EXPECT_EQ(image, nullptr);
            EXPECT_THAT(host.images.failure(), testing::HasSubstr(path + ": " + c.fails));
        }
        // The writer can run ahead of the reader by what the pipe buffers, so the bound is 1 MiB
        // and not the picture's own size.
        EXPECT_LT(written, 1u << 20);
        std::remove(path.c_str());
    }
    std::signal(SIGPIPE, kept);
}
#endif

TEST(ImageList, LoadAppendsAfterTheLastAndFailsWithoutChange) {
    StandInHost host;
    ImageListFuncs& list = imageList();
    ImageFile one("one.png", 1, 1, {1, 2, 3});
    ImageFile two("two.png", 1, 1, {4, 5, 6});
    NotAnImageFile garbage("garbage.png");

    EXPECT_EQ(list.first(), nullptr);
    // On an empty list, next(nullptr) is null; once images are loaded it answers the first entry,
    // as checked below.
    EXPECT_EQ(list.next(nullptr), nullptr);
    ASSERT_NE(list.load(one.path.c_str()), 0);
    ASSERT_NE(list.load(two.path.c_str()), 0);
    ASSERT_NE(list.load(one.path.c_str()), 0) << "the same file again is a new entry";
    const std::vector<ImageId> loaded = entries(list);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(list.next(nullptr), loaded[0]);
    EXPECT_EQ(host.images.find(loaded[1])->path, two.path);

    // A file that is not a picture, a missing file and a null path each answer 0 and leave the
    // entries as they were.
    EXPECT_EQ(list.load(garbage.path.c_str()), 0);
    EXPECT_EQ(list.load(temporaryPath("missing.png").c_str()), 0);
    EXPECT_EQ(list.load(nullptr), 0);
    EXPECT_EQ(entries(list), loaded);

    // Clearing the middle entry keeps the other two in their order.
    list.clear(loaded[1]);
    EXPECT_EQ(entries(list), (std::vector<ImageId>{loaded[0], loaded[2]}));
    // leftLoaded() names, for each load by a module not yet cleared, the file it came from: the
    // file one was loaded twice. The failed loads above are not counted in moduleLoads().
    EXPECT_EQ(host.images.leftLoaded(), (std::vector<std::string>{one.path, one.path}));
    EXPECT_EQ(host.images.moduleLoads(), 3);
    EXPECT_EQ(host.images.moduleClears(), 1);

    // An image the host itself loaded (a scene's) is listed but not the modules' to balance.
    ImageId scenes = host.images.load(two.path);
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(entries(list).back(), scenes);
    EXPECT_EQ(host.images.leftLoaded().size(), 2u);
    list.clear(loaded[0]);
    list.clear(loaded[2]);
    EXPECT_TRUE(host.images.leftLoaded().empty());
    EXPECT_TRUE(host.images.errors().empty());
}

// Four failed loads give two warnings. The missing file, asked for once by its full path and once
// relative to the content folder, is warned of once, and the file that is not a picture is warned
// of once across its two attempts.
TEST(ImageList, WarnsOnceForEachImageAModuleCannotHave) {
    StandInHost host;
    ImageListFuncs& list = imageList();
    NotAnImageFile garbage("garbage.png");
    const std::string missing = temporaryPath("missing.png");
    host.images.setContentFolder(::testing::TempDir());
    // The relative name is the part of the temporary path after the test's temporary folder, which
    // is also the content folder.
    const std::string relative = missing.substr(::testing::TempDir().size());

    EXPECT_EQ(list.load(missing.c_str()), 0);
    EXPECT_EQ(list.load(garbage.path.c_str()), 0);
    EXPECT_EQ(list.load(relative.c_str()), 0) << "the same file through the content folder";
    EXPECT_EQ(list.load(garbage.path.c_str()), 0);
    const std::vector<std::string>& warnings = host.images.warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], missing + ": cannot read the image: No such file or directory");
    EXPECT_THAT(warnings[1], testing::StartsWith(garbage.path + ": not a PNG file"));
    EXPECT_EQ(host.images.count(), 0u);
}

// The grey of a pure colour depends on the channel (red 76, green 150, blue 29), while a grey
// pixel keeps its value of 100, so grey is a weighted sum of the channels, not their mean.
TEST_F(OneImage, GreyIsTheDocumentedLuma) {
    ImageFile file("luma.png", 3, 2, twoRows);
    ImageId image = load(file);
    const struct {
        int x, y, grey;
    } cases[] = {{0, 0, 0}, {1, 0, 255}, {2, 0, 76}, {0, 1, 100}, {1, 1, 150}, {2, 1, 29}};
    for (const auto& c : cases) EXPECT_EQ(list.grey(image, c.x, c.y), c.grey) << c.x << "," << c.y;
    list.clear(image);
}

// The image is one row, black then white, and answers run from 0 to 1. Without a blend, x picks
// the pixel it falls in: 0.9 gives pixel 0 and 1.0 gives pixel 1. With a blend, answers run
// straight between the pixel centres at 0.5 and 1.5, so x 0.75 gives (0.75 - 0.5) / 1 = 0.25.
// Before 0.5 or past 1.5 they hold the outer pixel.
TEST_F(OneImage, SpotLookupsTakeTheNearestPixelOrBlend) {
    ImageFile file("spot.png", 2, 1, {0, 0, 0, 255, 255, 255});
    ImageId image = load(file);
    const struct {
        double x;
        int blend;
        double value;
    } cases[] = {
        {0.9, 0, 0.0},   {1.0, 0, 1.0},   {1.99, 0, 1.0},  // the pixel holding the position
        {0.5, 1, 0.0},   {0.75, 1, 0.25}, {1.0, 1, 0.5},   // between the two pixel centres
        {1.25, 1, 0.75}, {0.1, 1, 0.0},   {1.9, 1, 1.0},   // held beyond the outer centres
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " blend " << c.blend);
        // The -1 starting values show any channel the call failed to write.
        double rgb[3] = {-1, -1, -1};
        list.rgbSpot(image, c.x, 0.5, 3.0, c.blend, rgb);
        for (double channel : rgb) EXPECT_DOUBLE_EQ(channel, c.value);
        EXPECT_DOUBLE_EQ(list.greySpot(image, c.x, 0.5, 3.0, c.blend), c.value);
    }
    EXPECT_TRUE(host.images.errors().empty());
    list.clear(image);
}

// Five lookups fall outside: x 2 in an image 2 pixels wide, y -1, a blended x of 2.0, a NaN x, and
// y 1.0 in an image 1 pixel tall. Positions inside the image therefore lie below its width and
// height. Each call answers black and records an error.
TEST_F(OneImage, LookupsOutsideTheImageAnswerBlackAndAreErrors) {
    ImageFile file("outside.png", 2, 1, {255, 255, 255, 255, 255, 255});
    ImageId image = load(file);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The starting 9s show that the call wrote the black.
    unsigned char bytes[3] = {9, 9, 9};
    list.rgb(image, 2, 0, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 3), Bytes(3, 0));
    EXPECT_EQ(list.grey(image, 0, -1), 0);
    double rgb[3] = {9, 9, 9};
    list.rgbSpot(image, 2.0, 0.5, 1, 1, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    EXPECT_EQ(list.greySpot(image, nan, 0.5, 1, 0), 0);
    EXPECT_EQ(list.greySpot(image, 0.5, 1.0, 1, 1), 0);
    EXPECT_EQ(host.images.errors().size(), 5u);

    // A handle the list does not hold, cleared or never loaded, is an error too.
    list.clear(image);
    EXPECT_EQ(list.grey(image, 0, 0), 0);
    list.clear(image);
    EXPECT_EQ(list.next(image), nullptr);
    int width = 7, height = 7;
    list.size(nullptr, &width, &height);
    EXPECT_EQ(width + height, 0);
    EXPECT_EQ(host.images.errors().size(), 9u);
    EXPECT_EQ(host.images.moduleClears(), 1);
}

// Each call to prepare is counted, including a repeat on the same image.
TEST_F(OneImage, CountsThePreparationCall) {
    ImageFile file("prepare.png", 1, 1, {1, 2, 3});
    ImageId image = load(file);
    list.prepare(image);
    list.prepare(image);
    EXPECT_EQ(host.images.find(image)->prepareCalls, 2);
    list.clear(image);
}

}  // namespace
