#pragma once

// A map read in both directions: key to value and value to key.
// get() of a missing key inserts a default entry, so callers test has() first; never call get()
// where several threads read.

#include <map>

template <typename K, typename V> class SymmetricMap {
public:
    SymmetricMap() = default;

    // Nothing is erased: a key inserted again with another value leaves the old value's reverse entry.
    void insert(const K& k, const V& v) {
        map1[k] = v;
        map2[v] = k;
    }

    bool has(const K& k) const { return map1.find(k) != map1.end(); }
    bool has(const V& v) const { return map2.find(v) != map2.end(); }

    V& get(const K& k) { return map1[k]; }
    K& get(const V& v) { return map2[v]; }

private:
    std::map<K, V> map1;
    std::map<V, K> map2;
};
