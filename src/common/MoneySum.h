#pragma once
#include <QString>

// The one rule for money totals: the exact decimal sum of the amounts as the office reads them
// (each at its 15 significant digits, as NumberText writes it), so that 0.1 + 0.2 is 0.3 and
// 240,000 bills add up to the fen, and two windows never show different figures for the same money.
// Beyond 10^16 a figure has no fen left to keep; a sum holding one is formed in extended precision.
class MoneySum {
public:
    void add(double amount);
    // The sum rounded once to a double; 0 for no amount.
    double value() const;
    // As NumberText writes it.
    QString text() const;

private:
    __int128 m_units = 0;      // multiples of 10^-20
    long double m_rough = 0;   // kept alongside, for a sum the units cannot hold
    bool m_exact = true;
};
