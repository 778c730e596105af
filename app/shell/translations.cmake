# Translation catalogs (filled in below).
