// Binary settings blocks written by hand for the tests, word by word as the host stores them:
//
//     const Bytes block = BlockWriter().word(1.0f).word(2).comment("note", 256).bytes();
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class BlockWriter {
public:
    // Four bytes, most significant first; a float as its bit pattern.
    BlockWriter& word(std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) block.push_back((value >> shift) & 0xFF);
        return *this;
    }
    BlockWriter& word(int value) { return word(static_cast<std::uint32_t>(value)); }
    BlockWriter& word(float value) { return word(std::bit_cast<std::uint32_t>(value)); }
    // A record of length bytes: the text cut to length - 1 characters, a NUL, zeros.
    BlockWriter& comment(const std::string& text, std::size_t length) {
        const std::string kept = text.substr(0, length - 1);
        block.insert(block.end(), kept.begin(), kept.end());
        block.insert(block.end(), length - kept.size(), 0);
        return *this;
    }
    // An image map's name: its length with the NUL, then its bytes and the NUL.
    BlockWriter& name(const std::string& text) {
        word(static_cast<int>(text.size() + 1));
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
        return *this;
    }
    BlockWriter& append(const std::vector<unsigned char>& bytes) {
        block.insert(block.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const std::vector<unsigned char>& bytes() const { return block; }

private:
    std::vector<unsigned char> block;
};
