// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OrologioSistema.h"

#include <chrono>
#include <ctime>

namespace tastiella {

namespace {

// Holds the local calendar fields plus the fraction of the current second.
struct Locale {
    std::tm tm{};
    double frazione = 0;
};

Locale oraLocale()
{
    const auto ora = std::chrono::system_clock::now();
    // Flooring to whole seconds keeps the calendar fields and the fraction consistent. For
    // example, 12:00:05.25 gives tm_sec 5 and frazione 0.25.
    const auto secondi = std::chrono::floor<std::chrono::seconds>(ora);
    const std::time_t t = std::chrono::system_clock::to_time_t(secondi);
    Locale l;
    localtime_r(&t, &l.tm);
    l.frazione = std::chrono::duration<double>(ora - secondi).count();
    return l;
}

} // namespace

double OrologioSistema::monotono() const
{
    // Gives seconds on the steady clock, which does not jump with clock changes. Only differences
    // between readings are meaningful.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double OrologioSistema::secondiDaMezzanotte() const
{
    const auto l = oraLocale();
    // For example, 01:02:03.5 gives 3723.5.
    return l.tm.tm_hour * 3600.0 + l.tm.tm_min * 60.0 + l.tm.tm_sec + l.frazione;
}

DataOra OrologioSistema::adesso() const
{
    const auto l = oraLocale();
    // std::tm counts years from 1900 and months from 0, so both are shifted here.
    return DataOra{l.tm.tm_year + 1900, l.tm.tm_mon + 1, l.tm.tm_mday,
                   l.tm.tm_hour,        l.tm.tm_min,     l.tm.tm_sec};
}

} // namespace tastiella
