// The stand-in's "LW Image List", called through the table the modules get.
#include "host/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "tests/image_files.h"

namespace {

using Bytes = std::vector<unsigned char>;

ImageListFuncs& imageList() {
    auto* funcs =
        static_cast<ImageListFuncs*>(StandInHost::globalFunc()(imageListGlobal, globalTransient));
    EXPECT_NE(funcs, nullptr);
    return *funcs;
}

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
    ImageId load(const ImageFile& file) {
        EXPECT_NE(list.load(file.path.c_str()), 0);
        return list.first();
    }

    StandInHost host;
    ImageListFuncs& list = imageList();
};

// Black, white, red, then a grey, green and blue row.
const Bytes twoRows = {0, 0, 0, 255, 255, 255, 255, 0, 0, 100, 100, 100, 0, 255, 0, 0, 0, 255};

TEST(ImageList, ReadsEveryFileKind) {
    struct Case {
        const char* name;
        ImageFormat format;
        bool lossless;
    };
    const Case cases[] = {{"list.png", ImageFormat::png, true},
                          {"list.tga", ImageFormat::tga, true},
                          {"list.bmp", ImageFormat::bmp, true},
                          {"list.jpg", ImageFormat::jpeg, false}};
    StandInHost host;
    ImageListFuncs& list = imageList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile file(c.name, 3, 2, twoRows, c.format);
        ASSERT_NE(list.load(file.path.c_str()), 0);
        ImageId image = entries(list).back();
        int width = 0, height = 0;
        list.size(image, &width, &height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        if (c.lossless) {
            unsigned char rgb[3];
            list.rgb(image, 2, 0, rgb);
            EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{255, 0, 0}));
            list.rgb(image, 2, 1, rgb);
            EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 255}));
        }
        list.clear(image);
    }
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_TRUE(host.images.errors().empty());
}

TEST(ImageList, LoadAppendsAfterTheLastAndFailsWithoutChange) {
    StandInHost host;
    ImageListFuncs& list = imageList();
    ImageFile one("one.tga", 1, 1, {1, 2, 3});
    ImageFile two("two.tga", 1, 1, {4, 5, 6});
    NotAnImageFile garbage("garbage.tga");

    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.next(nullptr), nullptr);
    ASSERT_NE(list.load(one.path.c_str()), 0);
    ASSERT_NE(list.load(two.path.c_str()), 0);
    ASSERT_NE(list.load(one.path.c_str()), 0) << "the same file again is a new entry";
    const std::vector<ImageId> loaded = entries(list);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(list.next(nullptr), loaded[0]);
    EXPECT_EQ(host.images.find(loaded[1])->path, two.path);

    EXPECT_EQ(list.load(garbage.path.c_str()), 0);
    EXPECT_EQ(list.load(temporaryPath("missing.png").c_str()), 0);
    EXPECT_EQ(list.load(nullptr), 0);
    EXPECT_EQ(entries(list), loaded);

    list.clear(loaded[1]);
    EXPECT_EQ(entries(list), (std::vector<ImageId>{loaded[0], loaded[2]}));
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

TEST_F(OneImage, GreyIsTheDocumentedLuma) {
    ImageFile file("luma.tga", 3, 2, twoRows);
    ImageId image = load(file);
    const struct {
        int x, y, grey;
    } cases[] = {{0, 0, 0}, {1, 0, 255}, {2, 0, 76}, {0, 1, 100}, {1, 1, 150}, {2, 1, 29}};
    for (const auto& c : cases) EXPECT_EQ(list.grey(image, c.x, c.y), c.grey) << c.x << "," << c.y;
    list.clear(image);
}

TEST_F(OneImage, SpotLookupsTakeTheNearestPixelOrBlend) {
    ImageFile file("spot.tga", 2, 1, {0, 0, 0, 255, 255, 255});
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
        double rgb[3] = {-1, -1, -1};
        list.rgbSpot(image, c.x, 0.5, 3.0, c.blend, rgb);
        for (double channel : rgb) EXPECT_DOUBLE_EQ(channel, c.value);
        EXPECT_DOUBLE_EQ(list.greySpot(image, c.x, 0.5, 3.0, c.blend), c.value);
    }
    EXPECT_TRUE(host.images.errors().empty());
    list.clear(image);
}

TEST_F(OneImage, LookupsOutsideTheImageAnswerBlackAndAreErrors) {
    ImageFile file("outside.tga", 2, 1, {255, 255, 255, 255, 255, 255});
    ImageId image = load(file);
    const double nan = std::numeric_limits<double>::quiet_NaN();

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

TEST_F(OneImage, CountsThePreparationCall) {
    ImageFile file("prepare.tga", 1, 1, {1, 2, 3});
    ImageId image = load(file);
    list.prepare(image);
    list.prepare(image);
    EXPECT_EQ(host.images.find(image)->prepareCalls, 2);
    list.clear(image);
}

}  // namespace
