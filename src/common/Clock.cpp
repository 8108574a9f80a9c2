/*
 * A valid fixed moment replaces the system clock, and today() is always derived from now().
 */
#include "common/Clock.h"

namespace Clock {

namespace {
QDateTime g_fixed;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setNow(const QDateTime& moment) { g_fixed = moment; }

}
