// Move-ordering singleton.
#pragma once

class cOrder {
 public:
  virtual ~cOrder();
};

extern cOrder theOrder;
