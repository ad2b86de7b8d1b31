// texts_test.cpp — the keyword texts are exact and every call hands out a string of its own.
#include "EditingTexts.h"

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::editing;

TEST(EditingTexts, KeywordsAreExactAndIndependent)
{
    const struct {
        QString (*text)();
        const char* expected;
    } cases[] = {{fundamentalModeText, "fundamental_mode"},
                 {onValueText, "on"},
                 {offValueText, "off"},
                 {legacyCutFormatText, "KAVRO"}};
    for (const auto& c : cases) {
        QString first = c.text();
        EXPECT_EQ(first, QString::fromLatin1(c.expected));
        first.append(QStringLiteral("x"));
        EXPECT_EQ(c.text(), QString::fromLatin1(c.expected));
    }
}
