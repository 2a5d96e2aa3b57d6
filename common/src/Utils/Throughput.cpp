/*
 * Keeps a rate as an amount per microsecond, which getNbPer multiplies by a time span.
 */
#include "Utils/Throughput.hpp"

#include "Utils/Assert.hpp"
#include "Utils/UPS.hpp"

Throughput::Throughput(long double p_nb, const sf::Time& p_t) {
    // A zero time would divide by zero. One per 500 ms is stored as 0.000002.
    QM_ASSERT(p_t > sf::Time::Zero);
    value = p_nb / static_cast<long double>(p_t.asMicroseconds());
}

long double Throughput::getNbPer(const sf::Time& p_time) const {
    return value * static_cast<long double>(p_time.asMicroseconds());
}

Throughput nbFrameToThroughput(std::uint32_t nbFrame) {
    return Throughput(1, nbFrameToTime(nbFrame));
}
