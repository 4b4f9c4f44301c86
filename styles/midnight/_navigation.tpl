<nav class="mn-nav" aria-label="Index pages">
<a class="mn-button" href="<#PREV>" rel="prev" title="Previous page"><img src="midnight-prev.svg" width="18" height="18" alt="Previous page"></a>
<span class="mn-count"><#FIRSTIMG>&ndash;<#LASTIMG> &middot; page <#CURPAGE>/<#PAGECOUNT></span>
<a class="mn-button" href="<#NEXT>" rel="next" title="Next page"><img src="midnight-next.svg" width="18" height="18" alt="Next page"></a>
</nav>
