/*
 * Checks that the mini-map is shown unless the stored value is exactly "hidden"; nothing stored,
 * other text or another letter case all show it.
 */
#include "shell/model/ViewPreferences.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(ViewPreferences, OnlyHiddenHidesTheMiniMap) {
    struct Case {
        std::optional<std::string_view> stored;
        bool shown;
    };
    const Case cases[] = {{std::nullopt, true}, {"shown", true}, {"hidden", false}, {"Hidden", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::string(*c.stored) : "nothing");
        EXPECT_EQ(miniMapShown(c.stored), c.shown);
    }
    // Whatever is written must read back as the same choice.
    for (bool shown : {true, false}) EXPECT_EQ(miniMapShown(miniMapPreferenceValue(shown)), shown);
}

}  // namespace
}  // namespace quillory
