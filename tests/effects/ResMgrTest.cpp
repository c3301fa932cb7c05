// The keyed resource cache over real files: keys, synchronous and worker-0 loads with their
// states and reports, cached failures, removal.
#include "effects/ModManager.h"
#include "effects/ResMgr.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "utils/TextTokenReader.h"

#include <atomic>
#include <fstream>
#include <memory>

namespace Eff3D {
namespace {

using engine::testing::CapturedErrors;

// A load callback that records what it was given and succeeds on the text "ok", setting the
// ready state itself (through the game thread when asynchronous).
struct Loads {
    // Atomic because an asynchronous load runs the callback off the game thread while the test
    // goes on; the plain strings beside it are read only after synchronous loads.
    std::atomic<int> calls{0};
    std::string lastText, lastName, lastPackage;
    std::atomic<bool> lastAsync{false};

    CResMgr::LoadResFunc callback() {
        return [this](CZQRes* res, engine::CTextTokenReader* reader, const std::string& name, const std::string& package,
                      bool async, CResMgr*) {
            // Built from pointer and length rather than as a C string, so zero bytes inside a
            // binary file are kept.
            lastText.assign(reader->text(), size_t(reader->length()));
            lastName = name;
            lastPackage = package;
            lastAsync = async;
            ++calls;
            // A match at position 0 is required: "ok 1 2" passes, "no" does not. On failure the
            // state is left alone, and the tests expect the manager to set kFailed.
            if (lastText.rfind("ok", 0) != 0) return false;
            // A synchronous load is finished before Load returns. An asynchronous one only queues
            // the state change, so the resource stays kLoading until a later frame runs the queued
            // function.
            if (!async) res->SetLoadState(CZQRes::kLoaded);
            else engine::getGameScheduler()->performFunctionInGameThread([res] { res->SetLoadState(CZQRes::kLoaded); });
            return true;
        };
    }
};

CResMgr::CreateResFunc plainCreate() {
    return [](const std::string& fullName, void*) { return new CZQRes(fullName); };
}

class ResCache : public engine::testing::GLTestFixture {
protected:
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // next load. An existing file is replaced.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.path() + "/" + name, std::ios::binary) << bytes;
    }
    CZQRes* load(const std::string& name, const std::string& package, const std::string& suffix, bool async,
                 bool binary = false) {
        return manager.Load(name, package, suffix, async, plainCreate(), loads.callback(), nullptr, binary);
    }

    engine::platform::test::TempFolder folder;
    CResMgr manager;
    Loads loads;
};

TEST_F(ResCache, KeysJoinPackageNameAndSuffix) {
    write("a.txt", "ok");
    CZQRes* plain = load(folder.path() + "/a.txt", "", "", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), folder.path() + "/a.txt");
    EXPECT_EQ(manager.Find(folder.path() + "/a.txt"), plain);

    // The first load had an empty package and the full path as its name; this one joins to the
    // same string, so it is a cache hit without a callback.
    CZQRes* packaged = load("a.txt", folder.path(), "", false);
    EXPECT_EQ(packaged, plain) << "package P and name N share the key P/N";

    // The suffix goes into the key only: the file read is still a.txt, but it gets a second entry
    // beside the plain one.
    CZQRes* mirrored = load("a.txt", folder.path(), "_R", false);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_NE(mirrored, plain);
    EXPECT_EQ(mirrored->GetName(), folder.path() + "/a.txt") << "the name carries no suffix";
    EXPECT_EQ(manager.Find(folder.path() + "/a.txt_R"), mirrored);
    EXPECT_EQ(manager.GetCount(), 2u);
    EXPECT_EQ(loads.calls, 2);
    EXPECT_EQ(loads.lastName, "a.txt");
    EXPECT_EQ(loads.lastPackage, folder.path());
}

TEST_F(ResCache, SynchronousLoadsEndLoadedOrCachedAsFailed) {
    write("good.txt", "ok 1 2");
    write("bad.txt", "no");
    write("empty.txt", "");
    {
        CapturedErrors errors;
        CZQRes* good = load("good.txt", folder.path(), "", false);
        ASSERT_NE(good, nullptr);
        EXPECT_EQ(good->GetLoadState(), CZQRes::kLoaded);
        EXPECT_TRUE(good->IsLoadDone());
        EXPECT_EQ(good->getReferenceCount(), 1) << "only the cache holds it";
        EXPECT_EQ(loads.lastText, "ok 1 2");
        EXPECT_FALSE(loads.lastAsync);
        EXPECT_TRUE(errors.lines().empty()) << errors.joined();
    }
    for (const char* name : {"bad.txt", "empty.txt"}) {
        SCOPED_TRACE(name);
        const int callsBefore = loads.calls;
        CZQRes* failed = nullptr;
        {
            CapturedErrors errors;
            failed = load(name, folder.path(), "", false);
            // A failed load still returns an entry, so callers must look at the state and not just
            // the pointer; IsLoadDone is true for kFailed too.
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->GetLoadState(), CZQRes::kFailed);
            EXPECT_TRUE(failed->IsLoadDone());
            EXPECT_EQ(errors.count(std::string("Error on Res Load:") + name + "!"), 1) << errors.joined();
        }
        // Asked again, the failed entry answers without a report and without the file.
        write(name, "ok");
        CapturedErrors errors;
        EXPECT_EQ(load(name, folder.path(), "", false), failed);
        EXPECT_EQ(load(name, folder.path(), "", true), failed);
        EXPECT_EQ(failed->GetLoadState(), CZQRes::kFailed);
        EXPECT_TRUE(errors.lines().empty()) << errors.joined();
        // An empty file fails before the callback is reached, so it adds 0 calls, while bad.txt
        // adds 1 for its first load and none for the two repeats.
        EXPECT_EQ(loads.calls, callsBefore + (std::string(name) == "empty.txt" ? 0 : 1));
    }
}

TEST_F(ResCache, SynchronousLoadsEnterTheFramesLoadRecordWhenTheCheckIsOn) {
    write("a.txt", "ok");
    write("b.txt", "ok");
    engine::Director* director = engine::Director::getInstance();
    load("a.txt", folder.path(), "", false);
    EXPECT_EQ(director->getIOTaskMsg().find("CResMgr"), std::string::npos) << "check off: nothing recorded";
    director->enableFrameOverTimeCheck(true, 1.0f);
    load("b.txt", folder.path(), "", false);
    EXPECT_NE(director->getIOTaskMsg().find("Eff3D::CResMgr::Load: b.txt\n"), std::string::npos) << director->getIOTaskMsg();
    EXPECT_FALSE(director->isRecordingIOTask());
    // The director is a singleton, so the check is switched off again to keep it from affecting
    // later tests.
    director->enableFrameOverTimeCheck(false, 1.0f);
}

TEST_F(ResCache, MissingFilesAndRefusedCreationsLeaveTheCacheUnchanged) {
    write("a.txt", "ok");
    CapturedErrors errors;
    int created = 0;
    auto counting = [&](const std::string& fullName, void*) {
        ++created;
        return new CZQRes(fullName);
    };
    // The file is looked up before anything is created, and even the asynchronous call returns
    // null at once. A missing file is not cached, so each call reports it again: 2 reports, 0
    // creations.
    for (bool async : {false, true}) {
        EXPECT_EQ(manager.Load("missing.txt", folder.path(), "", async, counting, loads.callback(), nullptr, false),
                  nullptr);
    }
    EXPECT_EQ(errors.count("ERROR: CResMgr::Load: file not found:" + folder.path() + "/missing.txt"), 2);
    EXPECT_EQ(created, 0);
    auto refuse = [](const std::string&, void*) -> CZQRes* { return nullptr; };
    // a.txt exists, so this call gets as far as the creation; a null object ends it before the
    // callback and before an entry is made.
    EXPECT_EQ(manager.Load("a.txt", folder.path(), "", false, refuse, loads.callback(), nullptr, false), nullptr);
    EXPECT_EQ(manager.GetCount(), 0u);
    EXPECT_EQ(loads.calls, 0);
}

TEST_F(ResCache, BinaryReadsHandTheExactBytesAndTheUserParameterReachesCreate) {
    // The length must be given: without it the string would stop at the zero byte and hold 2 bytes
    // instead of 5. The first two are "ok" so that the callback succeeds.
    const std::string bytes("ok\0\x01\xff", 5);
    write("b.bin", bytes);
    int user = 7;
    void* seen = nullptr;
    auto create = [&](const std::string& fullName, void* parameter) {
        seen = parameter;
        return new CZQRes(fullName);
    };
    ASSERT_NE(manager.Load("b.bin", folder.path(), "", false, create, loads.callback(), &user, true), nullptr);
    EXPECT_EQ(seen, &user);
    EXPECT_EQ(loads.lastText, bytes);
}

TEST_F(ResCache, AsynchronousLoadsCompleteOnTheGameThread) {
    write("a.txt", "ok");
    write("bad.txt", "no");
    CapturedErrors errors;
    CZQRes* res = load("a.txt", folder.path(), "", true);
    ASSERT_NE(res, nullptr);
    // Completion goes through the game thread and no frame has run yet, so the state is still
    // kLoading even if the worker has already read the file.
    EXPECT_EQ(res->GetLoadState(), CZQRes::kLoading);
    EXPECT_FALSE(res->IsLoadDone());
    // Requests for a key that is already loading, synchronous ones included, get the same entry
    // and start no second read.
    EXPECT_EQ(load("a.txt", folder.path(), "", true), res);
    EXPECT_EQ(load("a.txt", folder.path(), "", false), res);
    CZQRes* bad = load("bad.txt", folder.path(), "", true);
    ASSERT_NE(bad, nullptr);
    // The map's and the load task's references: unused removal keeps a loading entry.
    EXPECT_EQ(res->getReferenceCount(), 2);
    manager.RemoveUnused();
    EXPECT_EQ(manager.GetCount(), 2u);

    ASSERT_TRUE(engine::testing::stepUntil([&] { runFrame(); }, [&] { return res->IsLoadDone() && bad->IsLoadDone(); }));
    EXPECT_EQ(res->GetLoadState(), CZQRes::kLoaded);
    EXPECT_EQ(res->getReferenceCount(), 1);
    EXPECT_EQ(bad->GetLoadState(), CZQRes::kFailed);
    EXPECT_EQ(errors.count("Error on Res Load async:bad.txt!"), 1) << errors.joined();
    EXPECT_EQ(loads.calls, 2) << "each file read once";
    EXPECT_TRUE(loads.lastAsync);
}

TEST_F(ResCache, ClearWhileLoadingKeepsTheResourceAliveUntilItsCompletion) {
    write("a.txt", "ok");
    CZQRes* res = load("a.txt", folder.path(), "", true);
    ASSERT_NE(res, nullptr);
    // With the map and the load task this makes 3 references. Clear drops the map's, completion
    // the task's, and the last one keeps res valid for the checks below.
    res->retain();
    manager.Clear();
    EXPECT_EQ(manager.GetCount(), 0u);
    ASSERT_TRUE(engine::testing::stepUntil([&] { runFrame(); }, [&] { return res->IsLoadDone(); }));
    EXPECT_EQ(res->GetLoadState(), CZQRes::kLoaded);
    EXPECT_EQ(res->getReferenceCount(), 1);
    res->release();
}

TEST_F(ResCache, RemoveUnusedKeepsHeldEntriesAndClearEmpties) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(name, "ok");
    CZQRes* held = load("b.txt", folder.path(), "", false);
    held->retain();
    load("a.txt", folder.path(), "", false);
    load("c.txt", folder.path(), "", false);
    // Unused means held by the cache alone: a.txt and c.txt have a count of 1 and go, b.txt has 2
    // and stays.
    manager.RemoveUnused();
    EXPECT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.Find(folder.path() + "/b.txt"), held);
    manager.Clear();
    EXPECT_EQ(manager.GetCount(), 0u);
    EXPECT_EQ(held->getReferenceCount(), 1) << "the holder keeps its own";
    held->release();
}

// The scripts' removal goes through the shared cache and the installed mod cache.
struct RecordingMods : ModManager {
    CModReader* LoadModWithPkgPath(const std::string&) override { return nullptr; }
    void LoadModWithPkgPathAsync(const std::string&, bool, bool) override {}
    CModReader* FindMod(const std::string&) override { return nullptr; }
    void RemoveCacheData(bool force) override {
        removals.push_back(force);
        // Sampled during the call, because the flag is already restored when the test can look.
        deleteImmediately.push_back(engine::Director::getInstance()->isDeleteImmediately());
    }
    std::vector<bool> removals, deleteImmediately;
};

TEST_F(ResCache, CacheRemovalWithAndWithoutForce) {
    write("a.txt", "ok");
    write("b.txt", "ok");
    CResMgr* shared = CResMgr::GetInstance();
    // The shared cache outlives single tests, so entries left by others would spoil the counts
    // below.
    shared->Clear();
    RecordingMods mods;
    // A pointer to a local object is installed, so it has to be taken out again before mods goes
    // out of scope.
    ModManager::setInstance(&mods);
    CZQRes* held = shared->Load("a.txt", folder.path(), "", false, plainCreate(), loads.callback(), nullptr, false);
    held->retain();
    shared->Load("b.txt", folder.path(), "", false, plainCreate(), loads.callback(), nullptr, false);

    RemoveEffect3DCacheData(false);
    EXPECT_EQ(shared->GetCount(), 1u);
    EXPECT_EQ(shared->Find(folder.path() + "/a.txt"), held);
    // Force empties the cache even of held entries. The retain above keeps held alive until its
    // release at the end.
    RemoveEffect3DCacheData(true);
    EXPECT_EQ(shared->GetCount(), 0u);
    EXPECT_EQ(mods.removals, (std::vector<bool>{false, true}));
    EXPECT_EQ(mods.deleteImmediately, (std::vector<bool>{true, true}));
    EXPECT_FALSE(engine::Director::getInstance()->isDeleteImmediately()) << "the flag is restored";
    ModManager::setInstance(nullptr);
    held->release();
}

}  // namespace
}  // namespace Eff3D
