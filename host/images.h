// The stand-in host's "LW Image List": images read from PNG files (host/image_file.h), kept in
// load order, with the grey, colour and spot lookups the modules use.
//
// Lookups answer as documented here, the host's own choices:
// - grey is the luma (299 R + 587 G + 114 B + 500) / 1000 of the pixel's bytes: white 255,
//   black 0.
// - greySpot and rgbSpot take a position in pixels, (0, 0) the top left corner of the first
//   pixel, and answer 0 to 1. Without blending they read the pixel that holds the position;
//   with blending they interpolate bilinearly between the four pixel centres around it, the edge
//   pixels held beyond the outer centres. The spot size is not used.
// - A lookup outside the image (or at a NaN position) answers black and is kept as an error;
//   so is any call with an image that is not in the list.
#pragma once

#include <cstddef>
#include <cstdio>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "library/host_interface.h"

class ImageList {
public:
    struct Image {
        std::string path;
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;  // width x height pixels, rows from the top
        bool loadedByModule = false;
        int prepareCalls = 0;
    };

    // Reads the file and appends it after the last entry; null (and the list unchanged) for a
    // file that cannot be read as an image, failure() then saying why, the file named. The scene
    // reader loads its images through here.
    ImageId load(const std::string& path);
    const std::string& failure() const { return lastFailure; }
    void clear(ImageId image);
    // Where a module's relative image names are found, as a host's content folder: the scene
    // file's folder while a scene renders. Empty: the working folder.
    void setContentFolder(std::string folder) { contentFolder = std::move(folder); }
    const std::string& folder() const { return contentFolder; }

    // The entry behind a handle; null when it is not in the list.
    const Image* find(ImageId image) const;
    std::size_t count() const { return images.size(); }
    // Loads and clears that modules asked for through the table.
    int moduleLoads() const { return loads; }
    int moduleClears() const { return clears; }
    // Paths of the entries a module loaded and has not cleared.
    std::vector<std::string> leftLoaded() const;
    // Every file a load has read or tried to read, cleared or not, in the order first read: the
    // command's inputs, which it must not write over.
    const std::vector<std::string>& filesRead() const { return read; }
    // Calls the host could not answer in earnest: lookups outside an image, unknown handles.
    const std::vector<std::string>& errors() const { return faults; }
    // Images a module asked for that could not be read, once for each file, in order.
    const std::vector<std::string>& warnings() const { return notices; }
    // Warnings are also printed as they come, for the command line.
    void echoTo(std::FILE* stream) { echo = stream; }

    // The table the modules get; it reaches the current StandInHost's list.
    static ImageListFuncs* table();

    // The table's entries, by slot.
    ImageId first();
    ImageId next(ImageId image);
    int loadForModule(const char* name);
    int prepare(ImageId image);
    void size(ImageId image, int* width, int* height);
    int grey(ImageId image, int x, int y);
    void rgb(ImageId image, int x, int y, unsigned char out[3]);
    double greySpot(ImageId image, double x, double y, int blend);
    void rgbSpot(ImageId image, double x, double y, int blend, double out[3]);
    void clearForModule(ImageId image);

private:
    std::string contentFolder;
    Image* entry(ImageId image, const char* call);
    // The pixel at (x, y) as bytes; black and an error when it lies outside.
    const unsigned char* texel(Image& image, int x, int y, const char* call);
    bool spotInside(Image& image, double x, double y, const char* call);
    // The colour at a pixel position, 0 to 1, nearest or bilinear.
    void sample(const Image& image, double x, double y, int blend, double out[3]) const;

    std::list<Image> images;  // a handle is an entry's address: stable while it stays listed
    std::vector<std::string> read;
    int loads = 0;
    int clears = 0;
    std::vector<std::string> faults;
    std::string lastFailure;
    std::set<std::string> warned;
    std::vector<std::string> notices;
    std::FILE* echo = nullptr;
    void warn(const std::string& text);
};

// The grey value the list answers for a pixel's bytes.
int lumaOf(const unsigned char rgb[3]);
