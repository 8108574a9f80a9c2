#pragma once
#include <QString>

// An amount written as decimal text ("1005", "10.05") in Chinese capital numerals as receipts print
// it: "壹仟零伍元整", "壹拾元零伍分". A leading minus sign gives "负" before the text of the rest.
QString AmountInCapitals(const QString& amount);
