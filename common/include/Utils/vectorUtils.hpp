#pragma once

// Set-like operations on short arrays whose order matters. Equality is the element type's ==.

#include <algorithm>
#include <vector>

namespace vecAlgo {
template <typename T> bool isIn(const std::vector<T>& vec, const T& value) {
    return std::find(vec.begin(), vec.end(), value) != vec.end();
}

template <typename T> void addUniqueIn(std::vector<T>& in, const T& value) {
    if (!isIn(in, value))
        in.push_back(value);
}

// Removes the first element equal to value, keeping the order of the others.
template <typename T> void removeFirstIn(std::vector<T>& vec, const T& value) {
    const auto it = std::find(vec.begin(), vec.end(), value);
    if (it != vec.end())
        vec.erase(it);
}

// Elements of vec1 that are in vec2, in the order of vec1; repeats of vec1 stay.
template <typename T> std::vector<T> vecAnd(const std::vector<T>& vec1, const std::vector<T>& vec2) {
    std::vector<T> result;
    for (const T& value : vec1) {
        if (isIn(vec2, value))
            result.push_back(value);
    }
    return result;
}

// Union without repetitions, in first-seen order.
template <typename T> std::vector<T> vecOr(const std::vector<T>& vec1, const std::vector<T>& vec2) {
    std::vector<T> result;
    for (const T& value : vec1)
        addUniqueIn(result, value);
    for (const T& value : vec2)
        addUniqueIn(result, value);
    return result;
}
} // namespace vecAlgo
