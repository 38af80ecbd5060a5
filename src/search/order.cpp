#include "search/order.h"

cOrder::~cOrder() = default;
