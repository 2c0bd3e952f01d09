#include "puppet/table/puppet_table.h"

namespace plovik::puppet {

table_entry_t& puppet_table_t::entry(int32_t kind, const name_t& name) { return kinds[kind][name]; }

std::shared_ptr<puppet_table_t> read_puppet_table(std::span<const uint8_t> /*bytes*/) {
  return std::make_shared<puppet_table_t>();
}

std::shared_ptr<puppet_table_t> shared_puppet_table() { return std::make_shared<puppet_table_t>(); }

name_t pooled_upper(const name_t& name) { return name; }

}  // namespace plovik::puppet
