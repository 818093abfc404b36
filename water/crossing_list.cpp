#include "water/crossing_list.h"

#include <cstring>
#include <vector>

namespace {

// Module-wide. The records keep their room across pixels and frames, so a render allocates only
// while a pixel holds more crossings than any pixel before it.
struct Crossings {
    std::vector<CrossingRecord> records;
    int x = -1, y = -1;  // -1, -1: no pixel; the host renders none there
};

Crossings crossings;

void copy3(double to[3], const double from[3]) {
    std::memcpy(to, from, 3 * sizeof(double));
}

}  // namespace

void CrossingList::add(int x, int y, const double position[3], const double direction[3],
                       const double origin[3], unsigned char blurFlag, float blurAngle,
                       int sampleCount) {
    if (x != crossings.x || y != crossings.y) {
        crossings.records.clear();
        crossings.x = x;
        crossings.y = y;
    }
    CrossingRecord& record = crossings.records.emplace_back();
    copy3(record.position, position);
    copy3(record.origin, origin);
    copy3(record.direction, direction);
    record.blurFlag = blurFlag;
    record.blurAngle = blurAngle;
    record.sampleCount = sampleCount;
}

bool CrossingList::find(int x, int y, const double position[3], double directionOut[3],
                        double originOut[3], unsigned char* blurFlagOut, float* blurAngleOut,
                        int* sampleCountOut) {
    if (x != crossings.x || y != crossings.y) {
        crossings.records.clear();
        return false;
    }
    for (const CrossingRecord& record : crossings.records) {
        // Bit for bit: a key one rounding away, or -0 for 0, is another point.
        if (std::memcmp(record.position, position, sizeof record.position) != 0) continue;
        if (directionOut != nullptr) copy3(directionOut, record.direction);
        if (originOut != nullptr) copy3(originOut, record.origin);
        if (blurFlagOut != nullptr) *blurFlagOut = record.blurFlag;
        if (blurAngleOut != nullptr) *blurAngleOut = record.blurAngle;
        if (sampleCountOut != nullptr) *sampleCountOut = record.sampleCount;
        return true;
    }
    return false;
}

void CrossingList::clear() {
    crossings.records.clear();
    crossings.x = -1;
    crossings.y = -1;
}

int CrossingList::count() {
    return static_cast<int>(crossings.records.size());
}
