#!/usr/bin/env python3
"""Stands in for the person's browser ($BROWSER) in the examples' runs: opens the page given
as the one argument, as a person signing in there would, and reads it to the end."""
import sys
import urllib.request

# No proxy: the page is on the loopback fake server.
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
with opener.open(sys.argv[1], timeout=10) as page:
    page.read()
