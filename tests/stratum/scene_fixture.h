// The floor scene loader in tests: a device on the recording backend (or
// offscreen GL), floor folders served from an archive mounted for the test,
// a hand-drawn floor and a real field map whose placed models are read back
// as (file, translation) in placement order.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "data/tables.h"
#include "field/field_map.h"
#include "support/floor_art.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "stratum/scene/field_work.h"
#include "stratum/scene/floor_scene.h"
#include "stratum/source/field_table.h"
#include "support/archive_writer.h"

namespace scene_test {

// A model the .x reader takes: one triangle with one material.
inline const char kTileX[] =
    "xof 0303txt 0032\n"
    "Mesh Tile {\n 3; 0;0;0;, 5;0;0;, 0;0;5;;\n 1; 3;0,1,2;;\n"
    " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n}\n";
// One the reader refuses.
inline const char kBrokenX[] = "xof 0303txt 0032\nMesh Tile {\n 3; 0;0;0;,\n";
inline const char kEnvironment[] = "@camera 0 0 0 0 60 90\n@perspective 30 1 500\n";

// A random state whose first words are spread over the whole range.
inline constexpr plovik::Xorshift::xorshift_t<128> kSeeds{0x2545F491u, 0x9E3779B9u, 0x6A09E667u, 0xBB67AE85u};

// A placed model as the field map made it.
struct placed_t {
  std::string file;  // the file name, lower case, without folder
  D3DXVECTOR3 at;
};

class SceneTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(64, 64);
    SetArchiveBaseFolder(nullptr);
    InstallFolderTables();
    forget_tables();
  }
  // The field table is read again from the next mount.
  static void forget_tables() {
    plovik::stratum::release_floor_tables();
    plovik::data::reset_all_tables();
  }
  void TearDown() override {
    models_.clear();
    if (map_) map_->Release();
    map_ = nullptr;
    floor_.reset();
    UnmountPakArchives();
    CloseArchiveEvents();
    forget_tables();
    EXPECT_TRUE(ModelList().empty());
    app_fixture_t::TearDown();
  }

  // A file under mesh\map\ ("cave\\cave_05a.x") for the next mount.
  void file(const std::string& relative, std::string bytes) {
    files_["mesh\\map\\" + relative] = std::move(bytes);
  }
  // A table under data\ ("btField") for the next mount.
  void table(const std::string& name, std::string bytes) {
    files_["data\\" + name + ".dat"] = std::move(bytes);
  }
  // The tiles "<folder>\<name>_<suffix>.x" for each suffix ("05a", "bg01b", "water01a").
  void tiles(const std::string& base, const std::vector<std::string>& suffixes, const char* bytes = kTileX) {
    for (const std::string& s : suffixes) file(base + "_" + s + ".x", bytes);
  }
  // Every tile kind 1..14 with "a", the passage pieces and the environment.
  void full_folder(const std::string& base, bool with_pieces) {
    for (int k = 1; k <= 14; ++k) tiles(base, {(k < 10 ? "0" : "") + std::to_string(k) + "a"});
    if (with_pieces)
      tiles(base, {"bg01a", "bg01b", "bg01c", "bg02a", "bg02b", "bg02c", "bg03a", "bg03b", "bg03c", "bg03d",
                   "bg04a", "bg04b", "bg04c", "bg04d", "bg05a"});
    file(base + "_env.txt", kEnvironment);
  }
  void mount() {
    UnmountPakArchives();
    test_support::pak_writer_t pak;
    for (const auto& [name, bytes] : files_) pak.add_file(name, bytes);
    const std::filesystem::path path = home_.path() / ("mesh" + std::to_string(++mounts_) + ".pak");
    ASSERT_TRUE(test_support::write_bytes(path.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr));
    forget_tables();
  }

  // Builds the drawn floor (anew) and loads the scene of `path` over it.
  bool load(const std::vector<std::string_view>& rows, std::string_view path, int32_t mode = 2,
            plovik::Xorshift::xorshift_t<128> seeds = kSeeds) {
    floor_ = std::make_unique<floor_art::floor_t>();
    EXPECT_TRUE(floor_->build(rows));
    return load_again(path, mode, seeds);
  }
  // Loads the scene again on the floor built last, into a new field map.
  bool load_again(std::string_view path, int32_t mode = 2, plovik::Xorshift::xorshift_t<128> seeds = kSeeds) {
    models_.clear();
    if (map_) map_->Release();
    map_ = new CFieldMap;
    environment_ = SFieldEnvironment();
    plovik::stratum::field_work_t work{environment_, map_, models_};
    return floor_->stratum.load_scene(work, seeds, mode, path, false);
  }

  std::vector<placed_t> placed() const {
    std::vector<placed_t> out;
    for (const auto& m : models_) {
      const auto* model = static_cast<const CModel*>(m.get());
      std::string name = model->d3d_object && model->d3d_object->path ? model->d3d_object->path.get() : "";
      name = name.substr(name.find_last_of("\\/") + 1);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.push_back({name, D3DXVECTOR3(model->base._41, model->base._42, model->base._43)});
    }
    return out;
  }
  // The file placed at a grid point of the floor (tile height -0.05).
  std::string file_at(int x, int y) const {
    const float w = static_cast<float>(floor_->stratum.implementation()->width);
    const float h = static_cast<float>(floor_->stratum.implementation()->height);
    const D3DXVECTOR3 at((x - w / 2) * 5, -0.05f, (h / 2 - 1 - y) * 5);
    std::string found;
    for (const placed_t& p : placed())
      if (p.at == at) found += (found.empty() ? "" : "+") + p.file;
    return found;
  }

  std::unique_ptr<floor_art::floor_t> floor_;
  CFieldMap* map_ = nullptr;
  SFieldEnvironment environment_;
  std::vector<std::shared_ptr<plovik::core::layer3d::model_t>> models_;

 private:
  std::map<std::string, std::string> files_;
  int mounts_ = 0;
};

}  // namespace scene_test
