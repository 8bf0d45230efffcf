/*
 * Checks the machine and user names, the work folder and the stored program folder. The fixture
 * puts a fake host in the global seam, so the tests set environment variables without touching the
 * real ones.
 */
#include "platform/vexo2/sistema.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/vexo2/entorno.h"

namespace vexo2 {
namespace {

namespace fs = std::filesystem;

class SistemaTest : public ::testing::Test {
 protected:
  void SetUp() override { basic::SetHost(&host_); }
  void TearDown() override { basic::SetHost(nullptr); }
  basic::testing::ScratchFolder scratch_;
  // Bound to scratch_, so it must stay declared after it.
  const fs::path& root_ = scratch_.path();
  basic::testing::FakeHost host_;
};

TEST_F(SistemaTest, NamesComeFromTheHost) {
  EXPECT_EQ(gSistema().ObtenerNombrePC(), "PLANTA-01");
  EXPECT_EQ(gSistema().ObtenerUsuarioWindows(), "operador");
}

TEST_F(SistemaTest, WorkFolderIsCreated) {
  host_.env["XDG_STATE_HOME"] = (root_ / "estado").string();
  EXPECT_EQ(gSistema().ObtenerCarpetaTrabajo(), (root_ / "estado" / "utbovrix").string());
  EXPECT_TRUE(fs::is_directory(root_ / "estado" / "utbovrix"));

  // Without XDG_STATE_HOME the folder falls back to .local/state under HOME, and the missing
  // parent folders are created too.
  host_.env.erase("XDG_STATE_HOME");
  host_.env["HOME"] = root_.string();
  EXPECT_EQ(gSistema().ObtenerCarpetaTrabajo(), (root_ / ".local/state/utbovrix").string());
  EXPECT_TRUE(fs::is_directory(root_ / ".local/state/utbovrix"));
}

TEST(EntornoTest, KeepsTheProgramFolder) {
  gEntorno().FijarRutaAplicacion("/opt/utbovrix/");
  EXPECT_EQ(gEntorno().RutaAplicacion(), "/opt/utbovrix/");
}

}  // namespace
}  // namespace vexo2
