// The host's plug-in interface as the modules use it: the module descriptor, activation, the
// global lookup, the per-call records and the service tables. Every host layout is declared here
// once; nothing else in the modules declares one or picks bytes out of a host record.
//
// The host is a 32-bit program: 4-byte pointers and ints, 8-byte doubles on 8-byte boundaries,
// little-endian. Every 32-bit build asserts every byte offset the modules rely on; the 64-bit
// builds (the stand-in host here) use the natural widening of the same declarations. A double
// in a record is declared 8-byte aligned, as the 32-bit Windows host lays it out: the 32-bit
// Linux ABI would put it on a 4-byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>

struct PanelFuncs;  // panel_services.h

// ---- Activation -------------------------------------------------------------------------------

// The host's global lookup. use: 0 look up for the moment, 1 acquire (released later with 2).
// Null means the service is absent.
using GlobalFunc = void*(const char* name, int use);

enum GlobalUse : int { globalTransient = 0, globalAcquire = 1, globalRelease = 2 };

// Called by the host once per server use: local is a handler's callback table to fill, the
// instance an interface edits, or a GlobalServiceRecord. serverData is never read.
using ActivateFunc = int(int version, GlobalFunc* globalFunc, void* local, void* serverData);

enum ActivateResult : int {
    activateOK = 0,
    activateRefused = 1,       // version not taken, or the host check failed
    activateMissingGlobal = 2  // a global the server needs is absent
};

struct ServerRecord {
    const char* className;  // null ends the list
    const char* name;
    ActivateFunc* activate;
};

// The module's only export. Six 32-bit words on the host.
struct ModuleDescriptor {
    std::uint32_t sync;
    std::uint32_t version;
    std::uint32_t machine;
    int (*startup)();  // non-zero: ready
    void (*shutdown)();
    const ServerRecord* servers;
};

constexpr std::uint32_t moduleSyncWord = 0x04121994;
constexpr std::uint32_t moduleDescriptorVersion = 2;
constexpr std::uint32_t moduleMachineCode = 0x300;

// The local record of a "Global" server activation.
struct GlobalServiceRecord {
    const char* id;  // the requested name
    void* data;      // the answer, written by the server
};

// ---- Names: server classes and host globals, as the host spells them ---------------------------

constexpr char imageFilterHandlerClass[] = "ImageFilterHandler";
constexpr char imageFilterInterfaceClass[] = "ImageFilterInterface";
constexpr char pixelFilterHandlerClass[] = "PixelFilterHandler";
constexpr char pixelFilterInterfaceClass[] = "PixelFilterInterface";
constexpr char shaderHandlerClass[] = "ShaderHandler";
constexpr char shaderInterfaceClass[] = "ShaderInterface";
constexpr char displacementHandlerClass[] = "DisplacementHandler";
constexpr char displacementInterfaceClass[] = "DisplacementInterface";
constexpr char globalClass[] = "Global";

constexpr char productInfoGlobal[] = "Product Info";
constexpr char infoMessagesGlobal[] = "Info Messages";
constexpr char directoryInfoGlobal[] = "Directory Info";
constexpr char panelServicesGlobal[] = "LWPanelServices";
constexpr char envelopeHandlerGlobal[] = "EnvelopeHandler";
constexpr char itemInfoGlobal[] = "LW Item Info";
constexpr char itemInfo2Global[] = "LW Item Info 2";
constexpr char lightInfoGlobal[] = "LW Light Info";
constexpr char lightInfo2Global[] = "LW Light Info 2";
constexpr char cameraInfoGlobal[] = "LW Camera Info";
constexpr char sceneInfoGlobal[] = "LW Scene Info";
constexpr char sceneInfo2Global[] = "LW Scene Info 2";
constexpr char imageListGlobal[] = "LW Image List";
constexpr char velaServicesGlobal[] = "VelaTools_Services";

// ---- Handles ----------------------------------------------------------------------------------

using ItemId = void*;          // 0: no item
using EnvelopeHandle = void*;  // 0: no envelope
using ImageId = void*;         // 0: no image

enum ItemType : int { itemObject = 0, itemLight = 1, itemCamera = 2 };

// ---- Load and save streams --------------------------------------------------------------------

// Handed to load and save. Records are 4-byte words, text lines and comment records of 8, 256,
// 258 or 512 bytes, and the image map's length-prefixed names.
struct LoadStream {
    int mode;  // 0 binary, any other value text
    void* data;
    int (*read)(void* data, void* buffer, int count);
};

struct SaveStream {
    int mode;
    void* data;
    void (*write)(void* data, const void* buffer, int count);
};

enum StreamMode : int { streamBinary = 0, streamText = 1 };

// ---- Shading sample ---------------------------------------------------------------------------

struct ShadingSample;

// Ray functions the host puts in every shading sample. A shader that calls them announces
// shaderTracesRays in its flags.
using IlluminateFunc = int(ItemId light, const double position[3], double directionOut[3],
                           double colourOut[3]);
using TraceFunc = double(const double position[3], const double direction[3],
                         double colourOut[3]);
using CastFunc = double(const double position[3], const double direction[3]);
using ShadeFunc = double(const double position[3], const double direction[3],
                         ShadingSample* out);

// Argument of a shader's evaluate, once per visible sample of its surface.
struct ShadingSample {
    int pixelX;                                 // 0
    int pixelY;                                 // 4
    alignas(8) double objectPosition[3];        // 8
    alignas(8) double worldPosition[3];         // 32
    // Faces the ray source; the refraction routine reads it.
    alignas(8) double geometricNormal[3];       // 56
    alignas(8) double spotSize;                 // 80
    alignas(8) double raySource[3];             // 88: the eye or the reflecting point
    std::uint8_t hostOnly112[8];                // 112..119: the host's; never touched
    alignas(8) double cosine;                   // 120: between the view ray and the normal
    std::uint8_t hostOnly128[144];              // 128..271: the host's; never touched
    ItemId objectId;                            // 272
    alignas(8) double worldNormal[3];           // 280
    alignas(8) double color[3];                 // 304: 0..1
    alignas(8) double luminosity;               // 328
    alignas(8) double diffuse;                  // 336
    alignas(8) double specular;                 // 344
    alignas(8) double mirror;                   // 352
    alignas(8) double transparency;             // 360
    alignas(8) double refractiveIndex;          // 368
    alignas(8) double inverseSpecularExponent;  // 376
    IlluminateFunc* illuminate;                 // 384
    TraceFunc* trace;                           // 388
    CastFunc* cast;                             // 392
    ShadeFunc* shade;                           // 396: reached only through the probe service
};

// Shader flag bits: the sample fields a shader writes, and whether it calls the ray functions.
enum ShaderFlag : int {
    shaderNormal = 1 << 0,
    shaderColor = 1 << 1,
    shaderLuminosity = 1 << 2,
    shaderDiffuse = 1 << 3,
    shaderSpecular = 1 << 4,
    shaderMirror = 1 << 5,
    shaderTransparency = 1 << 6,
    shaderRefractiveIndex = 1 << 7,
    shaderTracesRays = 1 << 10
};

// ---- Pixel sample -----------------------------------------------------------------------------

enum FilterBuffer : int {
    bufferSpecial = 0,  // one byte per pixel, set per surface
    bufferDepth = 12,   // floats
    bufferRed = 32,
    bufferGreen = 33,
    bufferBlue = 34,
    bufferAlpha = 35
};

// Filter flag bits ask the host to keep buffers: bit n keeps buffer n.
constexpr int filterKeepsSpecial = 1 << bufferSpecial;
constexpr int filterKeepsDepth = 1 << bufferDepth;

// Argument of a pixel filter's evaluate, once per pixel of the rendered frame.
struct PixelSample {
    alignas(8) double x;                                       // 0
    alignas(8) double y;                                       // 8
    void (*readBytes)(int buffer, int count, unsigned char* out);  // 16: (32, 4) gives RGBA
    void (*readFloats)(int buffer, int count, float* out);         // 20: (12, 1) gives the depth
    void (*write)(const unsigned char rgba[4]);                    // 24
};

// ---- Filter frame -----------------------------------------------------------------------------

struct ProgressMonitor {
    void* data;                                  // 0
    void (*init)(void* data, int totalSteps);   // 4
    void (*step)(void* data, int steps);        // 8
    void (*done)(void* data);                   // 12
};

// Argument of an image filter's process, once per finished frame.
struct FilterFrame {
    int width;                                                 // 0
    int height;                                                // 4
    std::uint8_t hostOnly[16];                                 // 8..23: the host's; never touched
    alignas(8) double time;                                    // 24
    unsigned char* (*row)(int buffer, int y);                  // 32: width bytes
    float* (*floatRow)(int buffer, int y);                     // 36
    void (*setRGB)(int x, int y, const unsigned char rgb[3]);  // 40
    void (*setAlpha)(int x, int y, unsigned char alpha);       // 44
    ProgressMonitor* monitor;                                  // 48: may be null
};

// ---- Displacement record ----------------------------------------------------------------------

// Argument of the displacement's evaluate, once per point of a displaced object.
struct DisplacementRecord {
    std::uint8_t hostOnly[24];  // 0..23: the host's; never touched
    alignas(8) double point[3];  // 24: read, and its second component written back
};

enum DisplacementFlag : int { displaceObjectCoordinates = 0, displaceWorldCoordinates = 1 };

// ---- Handler callback tables ------------------------------------------------------------------
// Filled by a handler's activation, slot by slot, in the host's order.

struct ImageFilterHandler {
    void* (*create)();                                     // once per use of the effect
    void (*destroy)(void* instance);
    int (*copy)(void* from, void* to);
    int (*load)(void* instance, const LoadStream* in);
    int (*save)(void* instance, const SaveStream* out);
    void (*process)(void* instance, const FilterFrame* frame);  // once per finished frame
    int (*flags)(void* instance);
    const char* (*description)(void* instance);
};

// The eleven slots of a shader at version 2.
struct ShaderHandler {
    void* (*create)();
    void (*destroy)(void* instance);
    int (*copy)(void* from, void* to);
    int (*load)(void* instance, const LoadStream* in);
    int (*save)(void* instance, const SaveStream* out);
    int (*init)(void* instance);      // before a render
    void (*cleanup)(void* instance);  // after a render
    int (*newTime)(void* instance, int frame, double time);  // once per frame
    // Per visible sample of the surface: no look-ups, no allocation, no messages.
    void (*evaluate)(void* instance, ShadingSample* sample);
    int (*flags)(void* instance);
    const char* (*description)(void* instance);
};

// Version 3 adds two slots that every server fills with the shared do-nothing callbacks.
struct ShaderHandler3 {
    ShaderHandler shader;
    int (*slot11)(void* instance);
    void (*slot12)(void* instance);
};

// A pixel filter has the version-3 shader layout, with a pixel sample to evaluate.
struct PixelFilterHandler {
    void* (*create)();
    void (*destroy)(void* instance);
    int (*copy)(void* from, void* to);
    int (*load)(void* instance, const LoadStream* in);
    int (*save)(void* instance, const SaveStream* out);
    int (*init)(void* instance);
    void (*cleanup)(void* instance);
    int (*newTime)(void* instance, int frame, double time);
    // Per pixel of the rendered frame.
    void (*evaluate)(void* instance, const PixelSample* sample);
    int (*flags)(void* instance);
    const char* (*description)(void* instance);
    int (*slot11)(void* instance);
    void (*slot12)(void* instance);
};

struct DisplacementHandler {
    void* (*create)();
    void (*destroy)(void* instance);
    int (*copy)(void* from, void* to);
    int (*load)(void* instance, const LoadStream* in);
    int (*save)(void* instance, const SaveStream* out);
    // Once per frame; the second word is the host's and is not read.
    int (*newTime)(void* instance, std::intptr_t unused, int frame, double time);
    // Per point of the displaced object.
    void (*evaluate)(void* instance, DisplacementRecord* point);
    int (*flags)(void* instance);
    const char* (*description)(void* instance);
};

// ---- Service tables ---------------------------------------------------------------------------
// Slot n is the n-th function pointer; slots the modules never call are spare words.

using SpareSlot = void*;

struct EnvelopeChannelDesc {
    const char* name;  // null ends the channel list
    float minimum;
    float maximum;
};

// The caller's description of one animated value for the host's envelope editor.
struct EnvelopeDesc {
    PanelFuncs* panelFuncs;
    const char* title;
    EnvelopeChannelDesc channels[6];  // at most five channels, then a null name
};

struct EnvelopeFuncs {  // "EnvelopeHandler"
    SpareSlot spare0;
    EnvelopeHandle (*create)(std::intptr_t zero);
    void (*destroy)(EnvelopeHandle envelope);
    void (*copy)(EnvelopeHandle from, EnvelopeHandle to);
    SpareSlot spare4;
    SpareSlot spare5;
    // Writes one double per channel.
    void (*evaluate)(EnvelopeHandle envelope, double time, double* out);
    // -1 the user removed the envelope, 0 cancelled, any other value OK.
    int (*edit)(EnvelopeHandle envelope, const EnvelopeDesc* desc);
    void (*load)(EnvelopeHandle envelope, const LoadStream* in);
    void (*save)(EnvelopeHandle envelope, const SaveStream* out);
};

enum ItemParam : int { itemRotation = 5, itemWorldPosition = 8 };

struct LWItemInfo {  // "LW Item Info", "LW Item Info 2"
    ItemId (*first)(int type, ItemId zero);
    ItemId (*next)(ItemId item);  // scene order
    SpareSlot spare2;
    SpareSlot spare3;
    ItemId (*parent)(ItemId item);
    SpareSlot spare5;
    SpareSlot spare6;
    SpareSlot spare7;
    const char* (*name)(ItemId item);
    // code 5: heading, pitch, bank in radians; code 8: world position.
    void (*param)(ItemId item, int code, double time, double out[3]);
};

enum LightType : int { lightDistant = 0, lightPoint = 1 };
enum LightFlag : int { lightLimitedRange = 1, lightSkippedByDiffuse = 2 };

struct LightInfoFuncs {  // "LW Light Info", "LW Light Info 2"
    void (*ambient)(double time, double out[3]);
    int (*type)(ItemId light);
    void (*colour)(ItemId light, double time, double out[3]);  // 0..1
    SpareSlot spare3;
    SpareSlot spare4;
    int (*flags)(ItemId light);
    double (*range)(ItemId light);
};

struct CameraInfoFuncs {  // "LW Camera Info"
    double (*zoom)(ItemId camera, double time);
};

// "LW Scene Info", "LW Scene Info 2": a data record, not a table. The offsets are the host's on
// every build.
struct SceneInfoRecord {
    std::uint8_t hostOnly[48];
    int frameWidth;   // 48
    int frameHeight;  // 52
};
static_assert(offsetof(SceneInfoRecord, frameWidth) == 48 &&
              offsetof(SceneInfoRecord, frameHeight) == 52);

struct ImageListFuncs {  // "LW Image List"
    ImageId (*first)();
    ImageId (*next)(ImageId image);
    // Non-zero on success; the new image is the entry after the previous last one.
    int (*load)(const char* name);
    SpareSlot spare3;
    SpareSlot spare4;
    SpareSlot spare5;
    int (*prepare)(ImageId image);  // once per image before rendering
    void (*size)(ImageId image, int* width, int* height);
    int (*grey)(ImageId image, int x, int y);  // 0..255
    void (*rgb)(ImageId image, int x, int y, unsigned char out[3]);
    double (*greySpot)(ImageId image, double x, double y, double spot, int blend);
    void (*rgbSpot)(ImageId image, double x, double y, double spot, int blend, double out[3]);
    void (*clear)(ImageId image);
};

struct MessageFuncs {  // "Info Messages"
    SpareSlot spare0;
    void (*error)(const char* text, const char* second);  // second may be null
    void (*warning)(const char* text, const char* second);
};

// "Directory Info" answers this function itself.
using DirectoryInfoFunc = const char*(const char* kind);
constexpr char contentDirectoryKind[] = "Content";

// "Product Info" is only tested for an answer.

// ---- The host's 32-bit layout -----------------------------------------------------------------
// Asserted in every 32-bit build: the Windows deliverables and the Linux build that runs them.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(void*) == 4 && sizeof(int) == 4 && sizeof(double) == 8);
static_assert(offsetof(ModuleDescriptor, machine) == 8 && offsetof(ModuleDescriptor, startup) == 12);
static_assert(offsetof(ModuleDescriptor, shutdown) == 16 &&
              offsetof(ModuleDescriptor, servers) == 20 && sizeof(ModuleDescriptor) == 24);
static_assert(sizeof(ServerRecord) == 12 && sizeof(GlobalServiceRecord) == 8);
static_assert(offsetof(ShadingSample, pixelY) == 4 && offsetof(ShadingSample, objectPosition) == 8);
static_assert(offsetof(ShadingSample, worldPosition) == 32 &&
              offsetof(ShadingSample, geometricNormal) == 56);
static_assert(offsetof(ShadingSample, spotSize) == 80 && offsetof(ShadingSample, raySource) == 88);
static_assert(offsetof(ShadingSample, cosine) == 120 && offsetof(ShadingSample, objectId) == 272);
static_assert(offsetof(ShadingSample, worldNormal) == 280 && offsetof(ShadingSample, color) == 304);
static_assert(offsetof(ShadingSample, luminosity) == 328 && offsetof(ShadingSample, diffuse) == 336);
static_assert(offsetof(ShadingSample, specular) == 344 && offsetof(ShadingSample, mirror) == 352);
static_assert(offsetof(ShadingSample, transparency) == 360 &&
              offsetof(ShadingSample, refractiveIndex) == 368);
static_assert(offsetof(ShadingSample, inverseSpecularExponent) == 376 &&
              offsetof(ShadingSample, illuminate) == 384);
static_assert(offsetof(ShadingSample, trace) == 388 && offsetof(ShadingSample, cast) == 392);
static_assert(offsetof(ShadingSample, shade) == 396 && sizeof(ShadingSample) == 400);
static_assert(offsetof(PixelSample, y) == 8 && offsetof(PixelSample, readBytes) == 16);
static_assert(offsetof(PixelSample, readFloats) == 20 && offsetof(PixelSample, write) == 24);
static_assert(offsetof(FilterFrame, height) == 4 && offsetof(FilterFrame, time) == 24);
static_assert(offsetof(FilterFrame, row) == 32 && offsetof(FilterFrame, floatRow) == 36);
static_assert(offsetof(FilterFrame, setRGB) == 40 && offsetof(FilterFrame, setAlpha) == 44);
static_assert(offsetof(FilterFrame, monitor) == 48);
static_assert(offsetof(ProgressMonitor, init) == 4 && offsetof(ProgressMonitor, step) == 8);
static_assert(offsetof(ProgressMonitor, done) == 12);
static_assert(offsetof(DisplacementRecord, point) == 24);
static_assert(offsetof(LoadStream, data) == 4 && offsetof(LoadStream, read) == 8);
static_assert(offsetof(SaveStream, data) == 4 && offsetof(SaveStream, write) == 8);
static_assert(sizeof(ImageFilterHandler) == 8 * 4 && sizeof(ShaderHandler) == 11 * 4);
static_assert(sizeof(ShaderHandler3) == 13 * 4 && sizeof(PixelFilterHandler) == 13 * 4);
static_assert(sizeof(DisplacementHandler) == 9 * 4);
static_assert(offsetof(EnvelopeFuncs, create) == 1 * 4 && offsetof(EnvelopeFuncs, evaluate) == 6 * 4);
static_assert(offsetof(EnvelopeFuncs, edit) == 7 * 4 && offsetof(EnvelopeFuncs, save) == 9 * 4);
static_assert(offsetof(EnvelopeDesc, channels) == 8 && sizeof(EnvelopeChannelDesc) == 12);
static_assert(offsetof(LWItemInfo, parent) == 4 * 4 && offsetof(LWItemInfo, name) == 8 * 4);
static_assert(offsetof(LWItemInfo, param) == 9 * 4);
static_assert(offsetof(LightInfoFuncs, flags) == 5 * 4 && offsetof(LightInfoFuncs, range) == 6 * 4);
static_assert(offsetof(ImageListFuncs, load) == 2 * 4 && offsetof(ImageListFuncs, prepare) == 6 * 4);
static_assert(offsetof(ImageListFuncs, size) == 7 * 4 && offsetof(ImageListFuncs, clear) == 12 * 4);
static_assert(offsetof(MessageFuncs, error) == 4 && offsetof(MessageFuncs, warning) == 8);
#endif
