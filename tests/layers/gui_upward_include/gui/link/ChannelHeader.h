// A link-layer header: the layers above may include it by its bare name.
