// Every presentation order and suborder kind the rules build.
#pragma once

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/marker_orders.h"
