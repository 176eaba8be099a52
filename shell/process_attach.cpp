// process attach placeholder
