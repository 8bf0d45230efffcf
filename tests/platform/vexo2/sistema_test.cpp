#include "platform/vexo2/sistema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/basic/seams.h"
#include "platform/vexo2/entorno.h"

namespace vexo2 {
namespace {

namespace fs = std::filesystem;

class FakeHost : public basic::Host {
 public:
  std::map<std::string, std::string> env;
  std::string ComputerName() override { return "PLANTA-01"; }
  std::string UserName() override { return "operador"; }
  std::optional<std::string> Env(const std::string& name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  std::string ProgramFolder() override { return "/opt/utbovrix"; }
  std::string ExecutableName() override { return "utbovrix"; }
};

class SistemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("utb_sistema_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    basic::SetHost(&host_);
  }
  void TearDown() override {
    basic::SetHost(nullptr);
    fs::remove_all(root_);
  }
  fs::path root_;
  FakeHost host_;
};

TEST_F(SistemaTest, NamesComeFromTheHost) {
  EXPECT_EQ(gSistema().ObtenerNombrePC(), "PLANTA-01");
  EXPECT_EQ(gSistema().ObtenerUsuarioWindows(), "operador");
}

TEST_F(SistemaTest, WorkFolderIsCreated) {
  host_.env["XDG_STATE_HOME"] = (root_ / "estado").string();
  EXPECT_EQ(gSistema().ObtenerCarpetaTrabajo(), (root_ / "estado" / "utbovrix").string());
  EXPECT_TRUE(fs::is_directory(root_ / "estado" / "utbovrix"));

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
