// Anchor for libtelvane; its code comes from the parts linked in whole.
