-- The database of the property billing system. The one place where its tables are written.
-- Text compares without regard to ASCII letter case, as the office's data always has.

-- Households: number, name, building and unit, floor area and their own water and electricity prices.
CREATE TABLE d_khmcb (
  rid    INTEGER PRIMARY KEY AUTOINCREMENT,
  xh     INTEGER,
  hh     TEXT COLLATE NOCASE,
  hm     TEXT COLLATE NOCASE,
  xqmc   TEXT COLLATE NOCASE,
  dmc    TEXT COLLATE NOCASE,
  dymc   TEXT COLLATE NOCASE,
  lxdh   TEXT COLLATE NOCASE,
  mj     REAL,
  dj     REAL,
  sfmj   TEXT COLLATE NOCASE,
  sdj    REAL DEFAULT 0,
  ddj    REAL DEFAULT 0
);
CREATE INDEX d_khmcb_hh ON d_khmcb (hh);
CREATE INDEX d_khmcb_xh ON d_khmcb (xh);

-- Charge items: name, charge type and price.
CREATE TABLE d_sfxmb (
  iid    INTEGER PRIMARY KEY AUTOINCREMENT,
  xmmc   TEXT COLLATE NOCASE,
  xmlb   TEXT COLLATE NOCASE,
  dj     REAL
);

-- Bills: one row a bill, with its meter readings, usages, amounts, further charges, total, audit and charge status.
CREATE TABLE d_djb (
  djh     TEXT COLLATE NOCASE,
  nf      INTEGER,
  yf      INTEGER,
  sgdh    TEXT COLLATE NOCASE,
  drq     TEXT,
  xh      INTEGER,
  hh      TEXT COLLATE NOCASE,
  hm      TEXT COLLATE NOCASE,
  xqmc    TEXT COLLATE NOCASE,
  lxdh    TEXT COLLATE NOCASE,
  sds1 REAL, sds2 REAL, sdl REAL, ssh REAL, shjsl REAL, sdj REAL, sje REAL,
  dds1 REAL, dds2 REAL, ddl REAL, dsh REAL, dhjsl REAL, ddj REAL, dje REAL,
  xmmc1 TEXT COLLATE NOCASE, xmlb1 TEXT COLLATE NOCASE, xmje1 REAL,
  xmmc2 TEXT COLLATE NOCASE, xmlb2 TEXT COLLATE NOCASE, xmje2 REAL,
  xmmc3 TEXT COLLATE NOCASE, xmlb3 TEXT COLLATE NOCASE, xmje3 REAL,
  xmmc4 TEXT COLLATE NOCASE, xmlb4 TEXT COLLATE NOCASE, xmje4 REAL,
  zje     REAL,
  czy     TEXT COLLATE NOCASE,
  sfy     TEXT COLLATE NOCASE,
  wymj REAL, wydj REAL, wysl REAL, wyje REAL,
  wybz    TEXT COLLATE NOCASE,
  bclx    TEXT COLLATE NOCASE,
  zbzsm   TEXT COLLATE NOCASE,
  sfrq    TEXT,
  sds1_2 REAL, sds2_2 REAL, sdl_2 REAL, ssh_2 REAL, shjsl_2 REAL, sdj_2 REAL, sje_2 REAL,
  dds1_2 REAL, dds2_2 REAL, ddl_2 REAL, dsh_2 REAL, dhjsl_2 REAL, ddj_2 REAL, dje_2 REAL,
  dds1_3 REAL, dds2_3 REAL, ddl_3 REAL, dsh_3 REAL, dhjsl_3 REAL, ddj_3 REAL, dje_3 REAL,
  dds1_4 REAL, dds2_4 REAL, ddl_4 REAL, dsh_4 REAL, dhjsl_4 REAL, ddj_4 REAL, dje_4 REAL,
  dds1_5 REAL, dds2_5 REAL, ddl_5 REAL, dsh_5 REAL, dhjsl_5 REAL, ddj_5 REAL, dje_5 REAL,
  bl1 REAL, bl2 REAL, bl3 REAL, bl4 REAL, bl5 REAL, bl6 REAL, bl7 REAL,
  dmc     TEXT COLLATE NOCASE,
  dymc    TEXT COLLATE NOCASE,
  dyf     TEXT COLLATE NOCASE,
  sbzsm   TEXT COLLATE NOCASE,
  dbzsm   TEXT COLLATE NOCASE,
  fwbzsm  TEXT COLLATE NOCASE,
  xmbzsm1 TEXT COLLATE NOCASE,
  xmbzsm2 TEXT COLLATE NOCASE,
  xmbzsm3 TEXT COLLATE NOCASE,
  xmbzsm4 TEXT COLLATE NOCASE,
  xmbzsm5 TEXT COLLATE NOCASE,
  iid     INTEGER PRIMARY KEY AUTOINCREMENT,
  shf     TEXT COLLATE NOCASE DEFAULT '否',
  sfxz    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX d_djb_djh ON d_djb (djh);
CREATE INDEX d_djb_hh_iid ON d_djb (hh, iid);
-- the charge entry's previous readings: the last bill of a household up to a year
CREATE INDEX d_djb_hh_nf_iid ON d_djb (hh, nf, iid);
CREATE INDEX d_djb_drq ON d_djb (drq);
-- the bill list in its order, with the dates its period is checked against
CREATE INDEX d_djb_list ON d_djb (xh, nf, djh, drq, sfrq);
-- sfxz and these two indexes stay for the file's sake: the ticks are each list window's own now,
-- never written here, since one shared tick would let a counter act on another's.
CREATE INDEX d_djb_ticked ON d_djb (drq) WHERE sfxz <> 0;
CREATE INDEX d_djb_ticked_sfrq ON d_djb (sfrq) WHERE sfxz <> 0;

-- Fee lines: one row a fee of a bill (a meter, a further charge, the property fee), what the queries add up.
CREATE TABLE d_mxb (
  iid   INTEGER PRIMARY KEY AUTOINCREMENT,
  djh   TEXT COLLATE NOCASE,
  sgdh  TEXT COLLATE NOCASE,
  xh    INTEGER,
  hh    TEXT COLLATE NOCASE,
  hm    TEXT COLLATE NOCASE,
  xqmc  TEXT COLLATE NOCASE,
  dmc   TEXT COLLATE NOCASE,
  dymc  TEXT COLLATE NOCASE,
  xmmc  TEXT COLLATE NOCASE,
  xmlb  TEXT COLLATE NOCASE,
  je    REAL,
  nf    INTEGER,
  yf    INTEGER,
  drq   TEXT,
  sfrq  TEXT,
  czy   TEXT COLLATE NOCASE,
  sfy   TEXT COLLATE NOCASE,
  wymj  REAL,
  wysl  REAL,
  wydj  REAL,
  bclx  TEXT COLLATE NOCASE,
  dyf   TEXT COLLATE NOCASE,
  shf   TEXT COLLATE NOCASE DEFAULT '否',
  bzsm  TEXT COLLATE NOCASE
);
CREATE INDEX d_mxb_djh ON d_mxb (djh);
-- The fee queries: the detail by fill-in date; the reconciliation (and the detail by collection date)
-- read in date and item order from the index alone; the summary of a year from the index alone.
CREATE INDEX d_mxb_drq ON d_mxb (drq);
CREATE INDEX d_mxb_sfrq ON d_mxb (sfrq, xmlb, dyf, je);
CREATE INDEX d_mxb_nf ON d_mxb (nf, xmlb, xqmc, czy, yf, dyf, je);

-- Operators: code, name, password hash, ID (part of every bill number).
CREATE TABLE userk (
  dm        TEXT COLLATE NOCASE,
  loginuser TEXT COLLATE NOCASE,
  pd        TEXT,
  grant1    TEXT COLLATE NOCASE,
  userid    TEXT COLLATE NOCASE,
  yfjejx    REAL,
  ckmc      TEXT COLLATE NOCASE
);
-- One login per code, compared as the login compares it (without regard to letter case); one ID per
-- operator, because the ID is part of every bill number.
CREATE UNIQUE INDEX userk_dm ON userk (dm);
CREATE UNIQUE INDEX userk_userid ON userk (userid);

-- Grants: the menu commands granted to each operator; an administrator without rows holds them all.
CREATE TABLE yhqxb (
  loginuser TEXT COLLATE NOCASE,
  funcename TEXT COLLATE NOCASE,
  funccname TEXT COLLATE NOCASE
);
CREATE INDEX yhqxb_loginuser ON yhqxb (loginuser);

-- The main menus of the permission catalogue, in menu order.
CREATE TABLE fcd (
  ownerename TEXT COLLATE NOCASE,
  ownercname TEXT COLLATE NOCASE
);

-- The commands of each main menu in the permission catalogue, in menu order.
CREATE TABLE scd (
  ownerename TEXT COLLATE NOCASE,
  funcename  TEXT COLLATE NOCASE,
  funccname  TEXT COLLATE NOCASE
);

-- The company title printed on receipts and notices (one row).
CREATE TABLE d_gsmcb (
  gsmc TEXT COLLATE NOCASE
);

-- Print buffers: a print empties and refills the buffer its template reads. Each program prints through
-- temporary tables of its own connection made from these definitions at every open, so that no counter
-- sees another's print; these shared tables are left as they are.
-- Print buffer of the receipts: one row a bill.
CREATE TABLE d_djbdy (
  djh TEXT, sgdh TEXT, hh TEXT, hm TEXT, xqmc TEXT, lxdh TEXT,
  nf INTEGER, yf INTEGER, xh INTEGER,
  drq TEXT,
  sds1 REAL, sds2 REAL, sdl REAL, ssh REAL, shjsl REAL, sdj REAL, sje REAL,
  dds1 REAL, dds2 REAL, ddl REAL, dsh REAL, dhjsl REAL, ddj REAL, dje REAL,
  xmmc1 TEXT, xmmc2 TEXT, xmmc3 TEXT, xmmc4 TEXT,
  xmlb1 TEXT, xmlb2 TEXT, xmlb3 TEXT, xmlb4 TEXT,
  xmje1 REAL, xmje2 REAL, xmje3 REAL, xmje4 REAL, zje REAL,
  czy TEXT, sfy TEXT,
  zjedx TEXT,
  gsmc TEXT,
  wymj TEXT, lwymj TEXT, wydj TEXT, lwydj TEXT, wysl TEXT, lwysl TEXT, wyje TEXT, lwyje TEXT, wybz TEXT, lwybz TEXT,
  zbzsm TEXT, bl1 TEXT, bl3 TEXT, dmc TEXT, dymc TEXT, sbzsm TEXT, dbzsm TEXT,
  xmbzsm1 TEXT, xmbzsm2 TEXT, xmbzsm3 TEXT, xmbzsm4 TEXT
);

-- Print buffer of the notices: one row a bill.
CREATE TABLE tb_khb2 (
  hh TEXT, hm TEXT, xqmc TEXT,
  xh INTEGER,
  drq TEXT,
  nfyf TEXT,
  gsmc TEXT, zbzsm TEXT, czy TEXT,
  xmmc1 TEXT, xmmc2 TEXT, xmmc3 TEXT, xmmc4 TEXT,
  xmlb1 TEXT, xmlb2 TEXT, xmlb3 TEXT, xmlb4 TEXT,
  xmje1 REAL, xmje2 REAL, xmje3 REAL, xmje4 REAL,
  wymj TEXT, lwymj TEXT, wydj TEXT, lwydj TEXT, wysl TEXT, lwysl TEXT, wyje TEXT, lwyje TEXT, wybz TEXT, lwybz TEXT,
  zje REAL,
  djh TEXT, zjedx TEXT, dmc TEXT, dymc TEXT,
  xmbzsm1 TEXT, xmbzsm2 TEXT, xmbzsm3 TEXT, xmbzsm4 TEXT
);

-- Print buffer of the notices' fee lines, linked to their bill by its number.
CREATE TABLE tb_mxb2 (
  djh TEXT, xmmc TEXT, ds1 TEXT, ds2 TEXT, cjdl TEXT, sh TEXT, hjsl TEXT,
  dj TEXT, je TEXT, bl TEXT, bzsm TEXT
);

-- Print buffer of the meter-reading sheets: one row a household and meter.
CREATE TABLE x_cbmxb (
  iid  INTEGER PRIMARY KEY AUTOINCREMENT,
  yhbh TEXT,
  yhmc TEXT,
  lxdh TEXT,
  sqcs REAL,
  bqcs REAL,
  shsl REAL,
  hjsl REAL,
  xmmc TEXT,
  ixh  INTEGER,
  dysj TEXT
);

-- Tables of windows that are never shown; their statements still need them.
-- Stores.
CREATE TABLE jf_ckb (
  iid  INTEGER PRIMARY KEY AUTOINCREMENT,
  ckmc TEXT COLLATE NOCASE
);

-- Consumption of members by card.
CREATE TABLE jf_xhgmb (
  khxm TEXT COLLATE NOCASE,
  khkh TEXT COLLATE NOCASE,
  cbje REAL,
  xhje REAL,
  ylje REAL,
  rq   TEXT,
  czy  TEXT COLLATE NOCASE
);

-- Products with their prices and store.
CREATE TABLE jf_spmcb (
  spbh TEXT COLLATE NOCASE,
  spmc TEXT COLLATE NOCASE,
  pyzjh TEXT COLLATE NOCASE,
  dw   TEXT COLLATE NOCASE,
  jhdj REAL,
  dj   REAL,
  jf   REAL,
  ckmc TEXT COLLATE NOCASE
);

-- Stock of products by store.
CREATE TABLE jf_kcb (
  spbh TEXT COLLATE NOCASE,
  spmc TEXT COLLATE NOCASE,
  dw   TEXT COLLATE NOCASE,
  kcsl REAL,
  kcje REAL,
  ckmc TEXT COLLATE NOCASE
);

-- The version of this schema. A change to a table or to an index raises it and adds the step that takes
-- a database of the version before to it (src/data/SchemaUpgrade.cpp); a new index needs neither.
PRAGMA user_version = 1;
