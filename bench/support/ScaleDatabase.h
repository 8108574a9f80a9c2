#pragma once
#include <QString>

// The database every benchmark measures against: a program folder of its own with the shipped schema
// and seed and the data of twenty busy years.
//
//   households   1,000 (serials 1..1000) over the 4 areas of kAreas, numbers "<area>-<building>-<room>",
//                buildings 1..10, units 1..2; the even serials are charged by area ("是").
//   charge items 6 names in d_sfxmb (kItems), each its own category, price 0.
//   bills        240,000 in d_djb: 20 years (kFirstYear..kFirstYear+19) x 12 months x 1,000 households,
//                the charge type cycling through "水电物业费", "水电费", "水费", "电费", "物业费" by serial
//                and month; bill numbers "SD" yyMMdd "001" and a four-digit count of the day; fill-in day
//                1..28 by serial; every bill of the years before the last two audited (shf "是"); every bill
//                but those of the last three months charged (dyf "是", sfrq = drq).
//   fee lines    720,000 in d_mxb, three per bill, written through the very statements the save uses
//                (BillStore::Writer), so their forms and flags are those of real bills.
//
// The folder is one per schema below $ESTATEFEE_SCALE_DIR when set, else below "estatefee-scale" in the
// system temp folder: <base>/<first 12 hex digits of the SHA-1 of the schema and the generator>/. It is
// kept between runs: made once (some seconds, one transaction, into a temporary file put in place when
// complete), reused afterwards; a changed schema gets a folder of its own, so that a database another
// benchmark has open is never replaced. Delete the base folder to free the space of older ones.
namespace ScaleDatabase {

inline constexpr int kHouseholds = 1000;
inline constexpr int kYears = 20;
inline constexpr int kFirstYear = 2007;
inline constexpr int kBills = kHouseholds * kYears * 12;
inline constexpr int kLinesPerBill = 3;

// The program folder, with a trailing '/'.
QString folder();

// Makes the database when the folder has none, and points the program folder (AppPaths) at it. Making it
// runs on the database module's connection (dbhouse, or one of its own when there is none), so call it
// before opening another database there. Returns the folder.
QString ensure();

// How a benchmark uses the database. Nothing ever writes into the shared file, so that any number of
// benchmarks can run at once: one that only reads opens it (Shared); one that writes, or runs a window
// that may, works on a copy in a folder of its own (OwnCopy), which close() removes.
enum class Access { Shared, OwnCopy };

// ensure(), then makes it (or this run's copy) the program's: the program folder (AppPaths), the
// settings object (GlobalSettings, from the folder's ini) and the database module (dbhouse, opened).
// The shipped report templates are put into its report folder where they differ. Needs a
// QCoreApplication. Returns the folder.
QString open(Access access);

// Closes the database module and frees what open() made, the run's own copy with its folder.
void close();

}
