7 1 c3b crate.c3t
