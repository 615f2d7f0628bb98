#pragma once

#include <string>
#include <vector>

// The null-terminated array of C strings that exec and posix_spawn take for an argument or
// environment list, pointing into `strings`, which must outlive it.
inline std::vector<char*> CStringPointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
