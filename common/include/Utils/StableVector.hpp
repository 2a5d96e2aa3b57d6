#pragma once

// A growable sequence whose elements never move once stored: references stay valid across push_back
// and end at clear(). Indexing is constant time.

#include <cstddef>
#include <list>
#include <stdexcept>
#include <vector>

template <typename T> class StableVector {
public:
    void push_back(const T& value) {
        dataList.push_back(value);
        dataVector.push_back(std::prev(dataList.end()));
    }

    T& operator[](std::size_t i) { return *dataVector[checked(i)]; }
    const T& operator[](std::size_t i) const { return *dataVector[checked(i)]; }

    std::size_t size() const { return dataVector.size(); }

    void clear() {
        dataVector.clear();
        dataList.clear();
    }

private:
    std::size_t checked(std::size_t i) const {
        if (i >= dataVector.size())
            throw std::out_of_range("Index out of range");
        return i;
    }

    std::list<T> dataList;
    std::vector<typename std::list<T>::iterator> dataVector;
};
