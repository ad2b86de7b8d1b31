// NumberText.cpp — shortest round-trip texts of plain numbers and of unit values.
#include "NumberText.h"

#include <charconv>

namespace zoral::values {

namespace kavro {

QString shortestNumberText(double x)
{
    // std::to_chars without a precision writes the shortest text that parses back to x exactly.
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return QString::fromLatin1(buffer, static_cast<int>(r.ptr - buffer));
}

QString shortestValueText(const Unit& u)
{
    const double inUnit = u.valueInUnit();
    // The scaling into the unit can leave a last-digit residue (15e9 * 1e-9); the value that is
    // kept is the one in the base unit, so the shortest text that scales back to it is the answer.
    for (int digits = 1; digits <= 17; ++digits) {
        const double candidate = QString::number(inUnit, 'g', digits).toDouble();
        Unit back(u);
        back.setUnlimited();
        back.setValueInUnit(candidate);
        if (back.value() == u.value())
            return shortestNumberText(candidate);
    }
    return shortestNumberText(inUnit);
}

}  // namespace kavro

}  // namespace zoral::values
