-- The data file: one table of affiliates, one of affiliate programs.
-- "id" keeps the browse order stable across re-reads; the single-line columns
-- declare the width their boxes accept, "name", "notes" and "codes" are unbounded.
-- A row is found by its "name", compared byte for byte: each table's index of
-- it has the binary collation of that comparison.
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
CREATE INDEX affilates_name ON affilates (name COLLATE BINARY);
CREATE INDEX program_name ON program (name COLLATE BINARY);
