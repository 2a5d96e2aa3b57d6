#pragma once

// A rate of items, kept as items per microsecond.

#include <SFML/System/Time.hpp>

#include <cstdint>

class Throughput {
public:
    // p_nb items per p_t; p_t must be positive.
    Throughput(long double p_nb, const sf::Time& p_t);

    // Number of items in the duration p_time.
    long double getNbPer(const sf::Time& p_time) const;

    long double value;
};

// One item every nbFrame simulation steps; nbFrame must be positive.
Throughput nbFrameToThroughput(std::uint32_t nbFrame);
