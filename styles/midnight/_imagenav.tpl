<nav class="mn-nav" aria-label="Pictures">
<a class="mn-button" href="<#PREV>" rel="prev" title="Previous picture"><img src="midnight-prev.svg" width="18" height="18" alt="Previous picture"></a>
<a class="mn-button" href="<#THUMBNAILSPAGE>" title="Back to the thumbnails"><img src="midnight-up.svg" width="18" height="18" alt="Thumbnails"></a>
<a class="mn-button" href="<#NEXT>" rel="next" title="Next picture"><img src="midnight-next.svg" width="18" height="18" alt="Next picture"></a>
</nav>
