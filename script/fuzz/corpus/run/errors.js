var a = missing;
