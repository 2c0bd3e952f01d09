/*
 * Exercises the stack on which every CProcess places itself when it is constructed. The tests
 * build named entries, move, find or release them, and then compare the names read bottom first,
 * the pointers returned, or a journal of pops and deletions. The stack is shared by the whole
 * program, so the fixture demands that it is empty before a test and clears it with PopAll
 * afterwards. A raw pointer kept by a test is dead once the last reference to its process is
 * released.
 */
#include "app/frame/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace process_test {

// Records its pops and its destruction in a shared journal.
class journal_process_t : public CProcess {
 public:
  journal_process_t(const char* name, std::vector<std::string>* journal)
      : CProcess(name), journal_(journal) {}
  // The base part is still alive while this body runs, so GetName can be used here.
  ~journal_process_t() override {
    if (journal_) journal_->push_back(std::string("delete ") + GetName().c_str());
  }
  void OnPop() override {
    if (journal_) journal_->push_back(std::string("pop ") + GetName().c_str());
  }

 private:
  // Not owned, and null turns recording off. A journal local to a test dies before TearDown calls
  // PopAll, so such a test must empty the stack itself.
  std::vector<std::string>* journal_;
};

class ProcessStack : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs and clears what was left
  // over.
  void SetUp() override { ASSERT_EQ(CProcess::Count(), 0u); }
  void TearDown() override { CProcess::PopAll(); }

  // The names on the stack, bottom first.
  static std::string Names() {
    std::string names;
    for (const CProcess* p : CProcess::Stack()) names += std::string(p->GetName().c_str()) + ",";
    return names;
  }
  // Makes a process owned by the stack (PopAll deletes it).
  static CProcess* Make(const char* name) { return new CProcess(name); }
};

TEST_F(ProcessStack, ConstructionPushesOnTopWithOneReferenceAndBothFlags) {
  CProcess* a = Make("A");
  CProcess* b = Make("B");
  EXPECT_EQ(CProcess::Top(), b);
  EXPECT_EQ(Names(), "A,B,");
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_TRUE(a->IsUpdateEnabled());
  EXPECT_TRUE(a->IsDrawEnabled());
  // The base operations: update and draw succeed, messages go on, pops do nothing.
  EXPECT_TRUE(a->Update(0.1));
  EXPECT_TRUE(a->Draw());
  EXPECT_EQ(a->WindowMessage(nullptr, 0, 0, 0), 1);
}

TEST_F(ProcessStack, NullNameIsEmptyAndFoundByEmptyText) {
  CProcess* p = Make(nullptr);
  EXPECT_EQ(p->GetName().size(), 0u);
  EXPECT_EQ(CProcess::Find(""), p);
  EXPECT_TRUE(CProcess::IsTop(""));
}

TEST_F(ProcessStack, DestroyingFromTheMiddleKeepsTheOthersInOrder) {
  Make("A");
  CProcess* b = Make("B");
  Make("C");
  Make("D");
  // This drops the single reference, so B is deleted and its destructor takes it out of the
  // middle; b must not be used afterwards.
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(Names(), "A,C,D,");
}

TEST_F(ProcessStack, RemoveFromStackTakesTheEntryAndReportsAbsence) {
  CProcess* a = Make("A");
  Make("B");
  EXPECT_TRUE(CProcess::RemoveFromStack(a));
  EXPECT_EQ(Names(), "B,");
  EXPECT_FALSE(CProcess::RemoveFromStack(a));
  delete a;  // no longer on the stack: deleting it leaves the stack alone
  EXPECT_EQ(Names(), "B,");
}

TEST_F(ProcessStack, FindSearchesFromTheTopByExactName) {
  CProcess* lower = Make("Script");
  Make("Camp");
  CProcess* upper = Make("Script");
  EXPECT_EQ(CProcess::Find("Script"), upper);
  // Null means "whatever is on top" to Find, while BringToTop and IsTop treat it as no match.
  EXPECT_EQ(CProcess::Find(nullptr), CProcess::Top());
  EXPECT_EQ(CProcess::Find("script"), nullptr);
  EXPECT_EQ(CProcess::Find("Scrip"), nullptr);
  EXPECT_EQ(CProcess::Find("Script "), nullptr);
  upper->Release();
  EXPECT_EQ(CProcess::Find("Script"), lower);
}

TEST_F(ProcessStack, LookupsOnAnEmptyStack) {
  EXPECT_EQ(CProcess::Top(), nullptr);
  EXPECT_EQ(CProcess::Find(nullptr), nullptr);
  EXPECT_EQ(CProcess::FromTop(0), nullptr);
  EXPECT_FALSE(CProcess::IsTop(""));
  EXPECT_EQ(CProcess::BringToTop("A"), nullptr);
  CProcess::PopAll();  // nothing to do
}

TEST_F(ProcessStack, BringToTopMovesTheNearestAndSlidesTheRestDown) {
  Make("A");
  CProcess* b = Make("B");
  Make("C");
  Make("D");
  EXPECT_EQ(CProcess::BringToTop("B"), b);
  EXPECT_EQ(Names(), "A,C,D,B,");
  // The top itself: returned, nothing changes.
  EXPECT_EQ(CProcess::BringToTop("B"), b);
  EXPECT_EQ(Names(), "A,C,D,B,");
  EXPECT_EQ(CProcess::BringToTop("X"), nullptr);
  EXPECT_EQ(CProcess::BringToTop(nullptr), nullptr);
  EXPECT_EQ(Names(), "A,C,D,B,");

  Make("A");
  // The search starts at the top. Had it taken the bottom "A", the names would read C,D,B,A,A.
  CProcess::BringToTop("A");  // the upper "A" is already on top
  EXPECT_EQ(Names(), "A,C,D,B,A,");
}

TEST_F(ProcessStack, BringToTopByPointer) {
  CProcess* a = Make("A");
  Make("B");
  Make("C");
  EXPECT_TRUE(CProcess::BringToTopByPointer(a));
  EXPECT_EQ(Names(), "B,C,A,");
  EXPECT_FALSE(CProcess::BringToTopByPointer(nullptr));
  // This object is not on the heap, so PopAll must never meet it; it is destroyed at the end of
  // the body, before TearDown.
  CProcess outside("Outside");  // on the stack while it lives
  CProcess::RemoveFromStack(&outside);
  EXPECT_FALSE(CProcess::BringToTopByPointer(&outside));
  EXPECT_EQ(Names(), "B,C,A,");
}

TEST_F(ProcessStack, FromTopCountsDownFromTheTop) {
  CProcess* a = Make("A");
  CProcess* b = Make("B");
  CProcess* c = Make("C");
  EXPECT_EQ(CProcess::FromTop(0), CProcess::Top());
  EXPECT_EQ(CProcess::FromTop(0), c);
  EXPECT_EQ(CProcess::FromTop(1), b);
  EXPECT_EQ(CProcess::FromTop(2), a);
  EXPECT_EQ(CProcess::FromTop(3), nullptr);
  // The largest size_t: a bound check written as n + 1 > size would wrap to 0 and let it through.
  EXPECT_EQ(CProcess::FromTop(static_cast<size_t>(-1)), nullptr);
}

TEST_F(ProcessStack, IsTopComparesOnlyTheTop) {
  Make("Script");
  Make("SystemMenu");
  EXPECT_TRUE(CProcess::IsTop("SystemMenu"));
  EXPECT_FALSE(CProcess::IsTop("Script"));
  EXPECT_FALSE(CProcess::IsTop("systemmenu"));
  EXPECT_FALSE(CProcess::IsTop(nullptr));
}

TEST_F(ProcessStack, PopAllPopsFromTheTopAndRepeatsForExtraReferences) {
  std::vector<std::string> journal;
  new journal_process_t("A", &journal);
  CProcess* b = new journal_process_t("B", &journal);
  new journal_process_t("C", &journal);
  // With two references, the first pop leaves B alive and still on top, so PopAll pops it again
  // before it is deleted. That gives two "pop B" entries before "delete B".
  b->AddRef();
  CProcess::BringToTopByPointer(b);  // A, C, B
  CProcess::PopAll();
  EXPECT_EQ(CProcess::Count(), 0u);
  const std::vector<std::string> expected = {"pop B",    "pop B", "delete B", "pop C",
                                             "delete C", "pop A", "delete A"};
  EXPECT_EQ(journal, expected);
}

TEST_F(ProcessStack, ReleaseDeletesOnlyAtZero) {
  std::vector<std::string> journal;
  CProcess* p = new journal_process_t("P", &journal);
  EXPECT_EQ(p->AddRef(), 2);
  EXPECT_EQ(p->Release(), 1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(CProcess::Top(), p);
  EXPECT_EQ(p->Release(), 0);
  // Release at zero deletes without calling OnPop, so no "pop P" comes first.
  EXPECT_EQ(journal, std::vector<std::string>{"delete P"});
  EXPECT_EQ(CProcess::Top(), nullptr);
}

}  // namespace
