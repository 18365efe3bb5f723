/*
 * Runs the number and colour helpers of the inspector fields through tables of cases, with a trace
 * that names the failing row. One test takes its fields from nodePanelValues on the shared test
 * document instead, so that bounds worked out from a node's size are stepped through as well. The
 * tests share no state and can run in any order.
 */
#include "shell/inspector/model/InspectorFields.h"

#include <gtest/gtest.h>

#include "InspectorTestDocument.h"
#include "shell/inspector/model/InspectorPanels.h"

namespace quillory {
namespace {

TEST(InspectorFields, ReadsNumberTextEmptyAsZeroAndRefusesWhatIsNoNumber) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"120", 120.0},
        {"1", 1.0},
        {"-4.5", -4.5},
        {" 12 ", 12.0},
        {"+7", 7.0},
        {"1e2", 100.0},
        {".5", 0.5},
        {"12px", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"-", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readNumber(c.text), c.number);
    }
}

TEST(InspectorFields, NumbersShowInTheirShortestTextAndReadBackTheSame) {
    struct Case {
        double value;
        const char* text;
    };
    // Negative zero is written as "0", and the way back still passes because 0.0 == -0.0. The sum
    // 0.1 + 0.2 needs all 17 digits, since a shorter text would read back as another double.
    const Case cases[] = {
        {180, "180"},    {15.5, "15.5"}, {-4.25, "-4.25"}, {0, "0"}, {-0.0, "0"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberText(c.value), c.text);
        EXPECT_EQ(readNumber(numberText(c.value)), c.value);
    }
}

TEST(InspectorFields, StepsInWholeUnitsWithinTheBoundsOnly) {
    struct Case {
        const char* name;
        NumberField field;
        int steps;
        double expected;
    };
    // A value between steps moves to the next step, not by a full unit: 2.5 goes up to 3 or down
    // to 2. The bounds hold the result, so 20 plus 5 gives 22, and 300 stepped down once lands on
    // 45.
    const Case cases[] = {
        {"UpByOne", {20, 0.0, 22.0}, 1, 21},
        {"UpStopsAtMaximum", {20, 0.0, 22.0}, 5, 22},
        {"DownStopsAtMinimum", {2, 0.0, 22.0}, -5, 0},
        {"NoMaximumKeepsGoing", {180, 80.0, std::nullopt}, 3, 183},
        {"HalfwayGoesToNextStepUp", {2.5, 0.0, 22.0}, 1, 3},
        {"HalfwayGoesToNextStepDown", {2.5, 0.0, 22.0}, -1, 2},
        {"StepsCountFromMinimum", {8.5, 8.0, 80.0}, 1, 9.0},
        {"TypedAboveMaximumStepsBackIntoRange", {300, 0.0, 45.0}, -1, 45},
        {"TypedBelowMinimumStepsUpToMinimum", {3, 8.0, 80.0}, 1, 8},
        {"NoStepNoChange", {17.25, 8.0, 80.0}, 0, 17.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stepNumber(c.field, c.steps), c.expected);
    }
}

TEST(InspectorFields, CornerRadiusStepsUpToAQuarterOfTheShorterSideOnADiamondAndHalfElsewhere) {
    const Document document = testsupport::inspectorDocument();
    struct Case {
        const char* nodeId;
        double largest;
    };
    // All three are 180 × 90: 90 / 4 = 22.5 steps to 22, 90 / 2 to 45.
    const Case cases[] = {{"diamond", 22}, {"rect", 45}, {"round", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeId);
        const auto radius = nodePanelValues(testsupport::nodeOf(document, c.nodeId), ResolvedTheme::Light).cornerRadius;
        ASSERT_TRUE(radius);
        // A thousand steps overshoot the range, so the result doesn't depend on the radius the
        // node starts with (10, 0 or 16).
        EXPECT_EQ(stepNumber(*radius, 1000), c.largest);
        EXPECT_EQ(stepNumber(*radius, -1000), 0);
    }
}

TEST(InspectorFields, PickerShowsSixDigitHexAndWhiteForAnyOtherColour) {
    struct Case {
        const char* text;
        const char* picker;
    };
    // The right length is not enough: "abcdef1" lacks the hash and "#ghijkl" has no hex digits.
    // Letter case passes through unchanged.
    const Case cases[] = {
        {"#1e293b", "#1e293b"}, {"#ABCDEF", "#ABCDEF"},   {"#aBc123", "#aBc123"}, {"rgba(15, 23, 42, 0.5)", "#ffffff"},
        {"#abc", "#ffffff"},    {"#abcdef00", "#ffffff"}, {"#ghijkl", "#ffffff"}, {"red", "#ffffff"},
        {"", "#ffffff"},        {" #abcdef", "#ffffff"},  {"abcdef1", "#ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorPickerValue(c.text), c.picker);
    }
}

TEST(InspectorFields, ColourFieldTextIsTheStoredStringOrTheFallback) {
    EXPECT_EQ(colorField(std::string("rgba(0, 0, 0, 0.2)"), "#123456"), (ColorField{"#ffffff", "rgba(0, 0, 0, 0.2)"}));
    EXPECT_EQ(colorField(std::nullopt, "#123456"), (ColorField{"#123456", "#123456"}));
    // An empty string counts as stored, so the fallback is not used.
    EXPECT_EQ(colorField(std::string(""), "#123456"), (ColorField{"#ffffff", ""}));
}

}  // namespace
}  // namespace quillory
