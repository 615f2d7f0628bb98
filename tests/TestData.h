#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Files made by tests/data/make_test_pictures.py; the build tells the tests where that folder is.
inline std::filesystem::path TestDataFile(const std::string& relative)
{
    return std::filesystem::path(IMAGESAVER_TEST_DATA_DIR) / relative;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
