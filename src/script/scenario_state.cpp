#include "script/scenario_state.h"

#include "script/scenario_services.h"

namespace {

scenario_services_t default_services;
scenario_services_t* installed_services = nullptr;

}  // namespace

ScenarioRunState& Scenario() {
  static ScenarioRunState state;
  return state;
}

scenario_services_t& ScenarioServices() {
  return installed_services ? *installed_services : default_services;
}

void SetScenarioServices(scenario_services_t* services) { installed_services = services; }
