// The table library's parts each have a file of their own; this one keeps
// the library a target while they are added.
