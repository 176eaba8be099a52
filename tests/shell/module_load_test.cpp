// The built plug-in loaded by the stand-in's dynamic linker: process attach
// with the embedded resource script, the load and unload messages, and a
// second load in the same process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "host/rx.h"
#include "standin/core/command_stack.h"
#include "standin/core/doc_manager.h"
#include "standin/core/dynamic_linker.h"
#include "standin/resources.h"

namespace {

// Reads a file whole, so that the resource script on disk can be compared with the one embedded in
// the built plug-in. The test loads the plug-in, looks at what it registered with the host,
// unloads it and checks that all of this is gone, twice in a row. The reactor count taken before
// the first load is the baseline for both rounds.
std::string FileText(const char* path) {
    // Binary mode keeps line ends as they are, which the exact comparison with the embedded script
    // needs.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ModuleLoad, LoadUnloadAndLoadAgain) {
    const std::string rc = FileText(HALVORN_RC_PATH);
    // A file that cannot be opened gives an empty text, and this reports it before anything is
    // compared.
    ASSERT_FALSE(rc.empty());
    const std::size_t docReactors = standin::DocManagerReactorCount();
    for (int round = 0; round < 2; ++round) {
        std::string error;
        ASSERT_TRUE(standin::LoadModule(HALVORN_MODULE_PATH, &error)) << error;
        // The per-document data manager registered itself at static initialisation.
        EXPECT_EQ(standin::DocManagerReactorCount(), docReactors + 1) << "round " << round;
        const auto modules = standin::LoadedModules();
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_TRUE(modules[0].unlocked);
        EXPECT_TRUE(modules[0].mdiAware);

        const auto command = standin::FindCommand(u"qlimport");
        ASSERT_TRUE(command.has_value()) << "round " << round;
        EXPECT_EQ(command->globalName, u"_qlimport");
        EXPECT_EQ(command->group, u"ivra_quenlow");
        ASSERT_NE(command->resources, nullptr);
        EXPECT_STREQ(command->resources->moduleName, "Halvorn.tvx");
        // Built from pointer and size, so the full embedded length is compared and not just the
        // part before a null character.
        EXPECT_EQ(
            std::string(command->resources->resourceScript, command->resources->resourceScriptSize),
            rc);
        const auto chain = ResourceChain();
        EXPECT_NE(std::find(chain.begin(), chain.end(), command->resources), chain.end())
            << "the module did not join the resource chain at process attach";
        EXPECT_NE(tvrxFindTvRxClass(u"IVRASVK_NetReactor"), nullptr);

        ASSERT_TRUE(standin::UnloadModule(HALVORN_MODULE_PATH, false, &error)) << error;
        EXPECT_FALSE(standin::FindCommand(u"qlimport").has_value());
        EXPECT_FALSE(standin::FindCommand(u"_qlimport").has_value());
        EXPECT_EQ(tvrxFindTvRxClass(u"IVRASVK_NetReactor"), nullptr);
        EXPECT_TRUE(standin::LoadedModules().empty());
        // Back at the baseline after unloading. A reactor left behind would make the next round
        // count one too many.
        EXPECT_EQ(standin::DocManagerReactorCount(), docReactors) << "round " << round;
    }
}

}  // namespace
