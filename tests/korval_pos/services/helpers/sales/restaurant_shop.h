#pragma once
// A restaurant of twelve active tables ("طاولة 1" … "طاولة 12", English "Table 1" …),
// three of them occupied by open orders: table 2 with two lines (57.50), table 5 with
// three (120.00) and table 9 with none (0.00).
#include "korval_pos/services/database_service.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/sell.h"

#include <vector>

namespace korval::test {

struct RestaurantShop {
    std::vector<RestaurantTable> tables;  // in display order
    std::vector<Sell> orders;             // at tables 2, 5 and 9
};

RestaurantShop seedRestaurantShop(DatabaseService& service);

}  // namespace korval::test
