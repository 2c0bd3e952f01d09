// A holder for tests: its animations are a table of names and lengths, and it
// records every play and stop it is asked for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "puppet/holder/holder.h"
#include "puppet/holder/make_holder.h"

namespace plovik::puppet::testing {

class fake_holder_t : public holder_t {
 public:
  enum class call_kind_t { play, play_at, play_times, stop };
  struct call_t {
    call_kind_t kind;
    std::string name;   // empty for stop
    double value = 0;   // random start (0/1), time or start
    int32_t count = 0;  // play_times only
  };

  explicit fake_holder_t(std::map<std::string, double> lengths = {}) : lengths(std::move(lengths)) {}

  void retain_data(retained_t& /*list*/) override {}
  double variant_length(const name_t& name) override { return anime_length(name); }
  double anime_length(const name_t& name) override {
    const auto found = lengths.find(name.to_std_string());
    return found == lengths.end() ? 0.0 : found->second;
  }
  bool play(const name_t& name, bool random_start) override {
    calls.push_back({call_kind_t::play, name.to_std_string(), random_start ? 1.0 : 0.0, 0});
    return start(name);
  }
  bool play_at(const name_t& name, double time) override {
    calls.push_back({call_kind_t::play_at, name.to_std_string(), time, 0});
    if (start(name)) return true;
    stop_playing();
    return false;
  }
  bool play_times(const name_t& name, double start_time, int32_t count) override {
    calls.push_back({call_kind_t::play_times, name.to_std_string(), start_time, count});
    return start(name);
  }
  void stop() override {
    calls.push_back({call_kind_t::stop, {}, 0, 0});
    stop_playing();
  }
  void advance(double dt) override { advanced += dt; }
  void pose(const render::pass_t* /*view*/, const D3DXVECTOR3& /*position*/, const float /*scale*/[2],
            float /*lean*/, D3DCOLOR /*colour*/) override {}
  void render(const render::pass_t& /*pass*/, int32_t /*alpha*/, const render_param_t* /*param*/) override {}

  // The names of the animations started successfully, in order.
  std::vector<std::string> shown() const {
    std::vector<std::string> names;
    for (const auto& call : calls) {
      if (call.kind != call_kind_t::stop && lengths.count(call.name)) names.push_back(call.name);
    }
    return names;
  }

  std::map<std::string, double> lengths;
  std::vector<call_t> calls;
  std::string current;  // the animation playing; empty when stopped
  double advanced = 0;

 private:
  bool start(const name_t& name) {
    if (!lengths.count(name.to_std_string())) return false;  // the current one plays on
    current = name.to_std_string();
    playing = true;
    return true;
  }
  void stop_playing() {
    current.clear();
    playing = false;
  }
};

// Puts fake holders behind the holder factory while it lives; `made` is the
// last one made.
class fake_holder_factory_t {
 public:
  explicit fake_holder_factory_t(std::map<std::string, double> lengths) {
    holder_factory() = [this, lengths](const holder_recipe_t& /*recipe*/) -> std::unique_ptr<holder_t> {
      auto holder = std::make_unique<fake_holder_t>(lengths);
      made = holder.get();
      return holder;
    };
  }
  ~fake_holder_factory_t() { holder_factory() = nullptr; }
  fake_holder_factory_t(const fake_holder_factory_t&) = delete;
  fake_holder_factory_t& operator=(const fake_holder_factory_t&) = delete;

  fake_holder_t* made = nullptr;
};

}  // namespace plovik::puppet::testing
