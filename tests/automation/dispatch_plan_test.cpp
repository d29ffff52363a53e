#include "dispatch_plan.h"

#include <gtest/gtest.h>

namespace tabulon::automation {
namespace {

// Copies out what the pointers refer to, because comparing the plan's pointers directly would
// compare addresses, not argument values.
std::vector<DispatchValue> values(const std::vector<const DispatchValue*>& pointers) {
    std::vector<DispatchValue> out;
    for (const DispatchValue* p : pointers) out.push_back(*p);
    return out;
}

TEST(DispatchPlan, LooksUpTheMemberThenTheNamedArguments) {
    DispatchCall call{"SaveAs", {std::string("C:\\o\\a.xlsx")}, {{"FileFormat", 51}}};
    EXPECT_EQ(dispatchNames(call), (std::vector<std::string>{"SaveAs", "FileFormat"}));
    EXPECT_EQ(dispatchNames(DispatchCall{"Close", {}, {}}), (std::vector<std::string>{"Close"}));
}

TEST(DispatchPlan, PutsNamedArgumentsFirstThenPositionalOnesLastToFirst) {
    DispatchCall call{"Open",
                      {std::string("C:\\a.xls"), std::int32_t{0}, true},
                      {{"Format", 2}, {"Password", std::string("")}}};
    // The named 2 and "" lead in their own order, then the positional path, 0, true come back
    // reversed as true, 0, path. This is the layout IDispatch::Invoke expects.
    EXPECT_EQ(values(dispatchArguments(call)),
              (std::vector<DispatchValue>{2, std::string(""), true, std::int32_t{0},
                                          std::string("C:\\a.xls")}));
    EXPECT_TRUE(dispatchArguments(DispatchCall{"Quit", {}, {}}).empty());
}

TEST(DispatchPlan, OpensAWorkbookSoThatNoPromptCanComeUp) {
    const MissingArgument missing;
    const std::string dummy = kDummyOpenPassword;
    DispatchCall call = workbooksOpenCall("C:\\in\\a.xls");
    EXPECT_EQ(call.member, "Open");
    EXPECT_TRUE(call.named.empty());
    // FileName, UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
    // IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru.
    EXPECT_EQ(call.positional,
              (std::vector<DispatchValue>{std::string("C:\\in\\a.xls"), std::int32_t{0}, true,
                                          missing, dummy, dummy, true, missing, missing, missing,
                                          false, missing, false}));
    EXPECT_FALSE(dummy.empty());
}

TEST(ComFailures, RetriesOnlyTheBusyAnswersWithAGrowingBoundedDelay) {
    for (std::uint32_t busy : {0x8001010Au, 0x80010001u, 0x800AC472u})
        EXPECT_TRUE(isBusyAnswer(busy)) << std::hex << busy;
    for (std::uint32_t other : {0x800A03ECu, 0x80010108u, 0x80040154u, 0u})
        EXPECT_FALSE(isBusyAnswer(other)) << std::hex << other;
    EXPECT_EQ(busyRetryDelay(0), std::chrono::milliseconds(100));
    EXPECT_EQ(busyRetryDelay(1), std::chrono::milliseconds(200));
    EXPECT_EQ(busyRetryDelay(4), std::chrono::milliseconds(1600));
    EXPECT_EQ(busyRetryDelay(5), std::chrono::milliseconds(2000));
    EXPECT_EQ(busyRetryDelay(1000), std::chrono::milliseconds(2000));
}

TEST(ComErrorText, KeepsTheApplicationsTextAndTheCode) {
    // The trailing line break is cut so that the code can follow on the same line.
    EXPECT_EQ(comErrorText("SaveAs method of Workbook class failed\r\n", 0x800A03ECu),
              "SaveAs method of Workbook class failed (0x800A03EC)");
    // With no text the code stands alone, without parentheses.
    EXPECT_EQ(comErrorText("", 0x80040154u), "0x80040154");
}

TEST(ComFailures, TellsAnApplicationThatIsGoneFromOneThatRefusesTheCall) {
    for (std::uint32_t gone :
         {0x80010108u, 0x800706BAu, 0x800706BEu, 0x800706BFu, 0x80010105u, 0x800401FDu})
        EXPECT_TRUE(isApplicationGone(gone)) << std::hex << gone;
    // Excel's own failure of a method, a file not found, access denied, class not registered.
    for (std::uint32_t refused : {0x800A03ECu, 0x80030002u, 0x80070005u, 0x80040154u})
        EXPECT_FALSE(isApplicationGone(refused)) << std::hex << refused;
}

}  // namespace
}  // namespace tabulon::automation
