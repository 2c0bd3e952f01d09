/*
 * Keeps the one global list that objects leave at the latest on destruction, and steps its members
 * by a walk whose callback returns false to go on.
 */
#include "menu2/advancable.h"

namespace menu2 {

CAdvancables& GetAdvancables() {
  GetLock();  // outlives the list at exit
  static CAdvancables list;
  return list;
}

CAdvancable::~CAdvancable() { Unregister(); }

bool CAdvancable::Register() { return GetAdvancables().Insert(this); }

bool CAdvancable::Unregister() { return GetAdvancables().Remove(this); }

void CAdvancables::AdvanceAll(double step) {
  ForEach([step](CAdvancable* member) {
    member->advance(step);
    return false;
  });
}

}  // namespace menu2
