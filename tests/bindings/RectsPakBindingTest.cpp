// CRectsPak from scripts: placements checked for overlap and bounds under every rule, the size
// searches on random sets and on input that used to keep them from ending.
#include "BindingTestHost.h"

namespace engine::testing {
namespace {

class RectsPakBinding : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        // valid(p, rects): the placements lie in the box, overlap nowhere, keep each rectangle's
        // size (swapped when rotated) and, with the pending ones, cover every key once.
        run("import random\n"
            "def valid(p, rects, pending=()):\n"
            "    bw, bh = p.GetBoxSize(); placed = p.GetRectInBox(); sizes = {k: (w, h) for w, h, k in rects}\n"
            "    for i, (w, h, k, x, y, rot) in enumerate(placed):\n"
            "        assert (h, w) == sizes[k] if rot else (w, h) == sizes[k], (k, rot)\n"
            "        assert 0 <= x and 0 <= y and x + w <= bw and y + h <= bh, (k, x, y, w, h, bw, bh)\n"
            "        for w2, h2, k2, x2, y2, _ in placed[i + 1:]:\n"
            "            assert x >= x2 + w2 or x2 >= x + w or y >= y2 + h2 or y2 >= y + h, (k, k2)\n"
            "    keys = sorted([r[2] for r in placed] + list(pending))\n"
            "    assert keys == sorted(sizes), keys\n"
            "    return len(placed)\n"
            "def filled(p, rects):\n"
            "    for w, h, k in rects: p.AddNewRect(w, h, k)\n"
            "    return p\n");
    }
};

TEST_F(RectsPakBinding, EdgeCasesOfPlacement) {
    run("p = filled(CRectsPak(0, 0), [(64, 64, 1), (64, 64, 2)]); p.Pot2SizeInsert()");
    EXPECT_EQ(evalText("(p.GetBoxSize(), valid(p, [(64, 64, 1), (64, 64, 2)]), p.Occupancy(), p.GetRectNumOutBox())"),
              "((128, 64), 2, 1.0, 2)");  // the searches only test: the pending list keeps both
    run("p = filled(CRectsPak(30, 100), [(100, 30, 5)]); p.InsertRects()");
    EXPECT_EQ(evalText("(p.GetRectInBox(), p.GetRectOutBox())"), "(((30, 100, 5, 0, 0, True),), ())");
    run("p = filled(CRectsPak(50, 50), [(10, 10, 1), (60, 5, 2), (20, 20, 3)]); p.InsertRects()");
    EXPECT_EQ(evalText("(p.GetRectOutBox(), p.GetRectKeyOutBox(), p.GetRectNumOutBox(), valid(p, [(10, 10, 1), "
                       "(60, 5, 2), (20, 20, 3)], [2]))"),
              "(((60, 5, 2),), (2,), 1, 2)");
    // Two halves fill the box exactly: no free piece is left for a third rectangle.
    run("p = filled(CRectsPak(10, 10), [(10, 5, 1), (5, 10, 2), (1, 1, 3)]); p.InsertRects()");
    EXPECT_EQ(evalText("(len(p.GetRectInBox()), p.GetRectKeyOutBox(), p.Occupancy())"), "(2, (3,), 1.0)");
    // A test insertion leaves the pending list alone and reports its leftovers.
    run("p = filled(CRectsPak(20, 10), [(10, 10, 1), (10, 10, 2), (10, 10, 3)])");
    EXPECT_EQ(evalText("(p.TestInsert(), len(p.GetTestOutBox()), p.GetRectNumOutBox())"), "(False, 1, 3)");
    EXPECT_EQ(evalText("(CRectsPak(1, 1).TestInsert(), CRectsPak(1, 1).Occupancy())"), "(True, 0.0)");
    // The doc string leads with the signature for the script reference, then the original line.
    EXPECT_EQ(evalText("CRectsPak.Reset.__doc__"),
              "Reset(width: int, height: int) -> None\nClear the all data and reset the width,height of box .");
}

TEST_F(RectsPakBinding, RulesOutsideTheTableAndResetMeanBestShortSideFit) {
    run("random.seed(3); rects = [(random.randint(1, 40), random.randint(1, 40), k) for k in range(40)]\n"
        "def layout(rule, reset=False):\n"
        "    p = CRectsPak(128, 128); p.SetHeuristic(rule)\n"
        "    if reset: p.Reset(128, 128)\n"
        "    filled(p, rects).InsertRects(); return p.GetRectInBox()");
    EXPECT_EQ(evalLong("layout(7) == layout(0) == layout(2, reset=True) == layout(-1)"), 1);
    EXPECT_EQ(evalLong("len({layout(r) for r in range(5)})"), 5);  // five rules, five layouts
}

TEST_F(RectsPakBinding, EveryRuleMakesValidLayoutsOfRandomSets) {
    run("random.seed(11); ok = []\n"
        "for trial in range(12):\n"
        "    rects = [(random.randint(1, 70), random.randint(1, 70), 100 + k) for k in range(random.randint(1, 60))]\n"
        "    for rule in range(5):\n"
        "        p = filled(CRectsPak(160, 140), rects); p.SetHeuristic(rule); p.InsertRects()\n"
        "        ok.append(valid(p, rects, p.GetRectKeyOutBox()) > 0)");
    EXPECT_EQ(evalText("(len(ok), all(ok))"), "(60, True)");
}

TEST_F(RectsPakBinding, SizeSearchesPlaceEverythingAndEnd) {
    run("random.seed(5); found = []\n"
        "for trial in range(10):\n"
        "    rects = [(random.randint(1, 90), random.randint(1, 90), k) for k in range(random.randint(1, 50))]\n"
        "    area = sum(w * h for w, h, _ in rects)\n"
        "    for search in ('Pot2SizeQuick', 'Pot2SizeInsert', 'AnySizeInsert'):\n"
        "        p = filled(CRectsPak(0, 0), rects); getattr(p, search)()\n"
        "        bw, bh = p.GetBoxSize()\n"
        "        pot = search == 'AnySizeInsert' or (bw & (bw - 1) == 0 and bh & (bh - 1) == 0)\n"
        "        found.append(valid(p, rects) == len(rects) == p.GetRectNumOutBox() and pot and bw * bh >= area)");
    EXPECT_EQ(evalText("(len(found), all(found))"), "(30, True)");
    // Areas past the int range are measured in 64 bits.
    run("p = filled(CRectsPak(0, 0), [(50000, 50000, 1)]); p.Pot2SizeInsert()");
    EXPECT_EQ(evalText("(p.GetBoxSize(), len(p.GetRectInBox()))"), "((65536, 65536), 1)");
    // Rectangles no box up to 2^30 holds end every search with its last box.
    const char* huge = "[(2**30 - 1, 2**30 - 1, 1), (2**30 - 1, 2**30 - 1, 2)]";
    for (const char* search : {"Pot2SizeQuick", "Pot2SizeInsert", "AnySizeInsert"}) {
        run(std::string("p = filled(CRectsPak(0, 0), ") + huge + "); p." + search + "()");
        EXPECT_EQ(evalText("(p.GetBoxSize(), len(p.GetRectInBox()), len(p.GetTestOutBox()))"),
                  "((1073741824, 1073741824), 1, 1)") << search;
    }
    EXPECT_EQ(evalText("(lambda p: (p.Pot2SizeInsert(), p.AnySizeInsert(), p.GetBoxSize()))(CRectsPak(3, 3))"),
              "(None, None, (0, 0))");
}

TEST_F(RectsPakBinding, RefusedSizesAndArguments) {
    EXPECT_EQ(raised("CRectsPak(-1, 5)"), "ValueError");
    EXPECT_EQ(raised("CRectsPak('a', 5)"), "TypeError");
    run("p = CRectsPak(10, 10); p.AddNewRect(4, 4, 1)");
    EXPECT_EQ(raised("p.Reset(5, -2)"), "ValueError");
    EXPECT_EQ(raised("p.SetBoxSize(-5, 2)"), "ValueError");
    EXPECT_EQ(evalText("(p.GetBoxSize(), p.GetRectNumOutBox())"), "((10, 10), 1)");
    // Sizes without area and unreadable arguments are printed and add nothing.
    EXPECT_EQ(evalText("(p.AddNewRect(0, 5, 2), p.AddNewRect(5, -1, 3), p.AddNewRect('x', 1, 4), p.GetRectKeyOutBox())"),
              "(None, None, None, (1,))");
    run("p.SetBoxSize(4, 4); p.InsertRects(); p.Reset(7, 8)");
    EXPECT_EQ(evalText("(p.GetBoxSize(), p.GetRectInBox(), p.GetRectOutBox())"), "((7, 8), (), ())");
    run("d = CRectsPak.__new__(CRectsPak)");
    EXPECT_EQ(evalText("d.InsertRects()"), "None");
    EXPECT_EQ(logCount("Warning: RectsPak InsertRects failed!("), 1);
}

}  // namespace
}  // namespace engine::testing
