#pragma once

#include <QString>

class Table;

// Readies the "password" column of the affiliates' table before it reads its
// rows: finds the data file's key (DataKey, which makes one for a file that
// records none), encrypts the passwords the file still holds as plain text,
// and gives the table the codec for the column. Without a key nothing is
// written and every password stays locked, the table told why; the other
// columns work as ever.
// Throws StoreError when the file refuses the encryption.
void sealPasswordColumn(Table &affilates, const QString &dataFilePath);
