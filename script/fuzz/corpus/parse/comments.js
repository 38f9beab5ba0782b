a /* b
c */ d
// line comment
/* a /* b */ c */
x = 1 // end