-- The data file: one table of affiliates, one of affiliate programs.
-- "id" keeps the browse order stable across re-reads; the single-line columns
-- declare the width their boxes accept, "name", "notes" and "codes" are unbounded.
CREATE TABLE affilates (
  id INTEGER PRIMARY KEY,
  name TEXT,
  mainurl VARCHAR(255),
  membersurl VARCHAR(255),
  username VARCHAR(100),
  password VARCHAR(100),
  notes TEXT
);
CREATE TABLE program (
  id INTEGER PRIMARY KEY,
  name TEXT,
  codes TEXT
);
